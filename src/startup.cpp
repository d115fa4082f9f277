// The start sequence (see startup.h).
#include "startup.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <utility>

#include "dialogs.h"
#include "kalvores_u1.h"
#include "kalvores_u2.h"
#include "kalvores_u3.h"

namespace {

void CreateMainWindow() {
    // The global reference designates each window before its creation handler runs.
    fKalvores = new TfKalvores;
    RunGuarded([] { fKalvores->FormCreate(); });
}

// Runs `then` once, just after `window`'s first paint has gone to the screen; or, should the
// window not be painted soon (started minimised), a moment later anyway.
class TAfterFirstPaint final : public QObject {
public:
    TAfterFirstPaint(QWidget* window, void (*then)()) : QObject(window), m_then(then) {
        window->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { Run(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The children paint after the window, all in the same pass: queued, this comes after.
            QMetaObject::invokeMethod(this, [this] { Run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr int kLatestMs = 500;

    void Run() {
        if (m_then == nullptr) return;
        std::exchange(m_then, nullptr)();
        deleteLater();
    }

    void (*m_then)();
};

}  // namespace

int RunKalvores(QApplication& app, const std::function<void(QWidget*)>& onShown) {
    // The format is given: a resource name without suffix would otherwise be typed by the MIME
    // database and the image plugins, at a cost the start can feel.
    app.setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"), "PNG")));

    // The windows in the program's order. The console and the help window are not seen at the
    // start: they are made just after the main window has first been drawn, which comes sooner
    // for it, and before the user can ask for either of them.
    CreateMainWindow();
    fKalvores->show();
    // Watching the first paint before `onShown` does: of two watchers the later sees the paint
    // first, so the start-up measure takes its time before the hidden windows are made, as the
    // user sees the window.
    new TAfterFirstPaint(fKalvores, CreateHiddenWindows);
    if (onShown) onShown(fKalvores);
    const int result = app.exec();
    DestroyWindows();
    return result;
}

void CreateHiddenWindows() {
    if (fDownload != nullptr) return;
    fDownload = new TfDownload;
    fHelp = new TfHelp;
}

void CreateWindows() {
    CreateMainWindow();
    CreateHiddenWindows();
}

void DestroyWindows() {
    delete fHelp;
    delete fDownload;
    delete fKalvores;
    fHelp = nullptr;
    fDownload = nullptr;
    fKalvores = nullptr;
}
