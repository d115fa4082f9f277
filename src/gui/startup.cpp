// The start sequence (see startup.h).
#include "startup.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <memory>
#include <utility>

#include "dialogs.h"
#include "mainwindow.h"
#include "consolewindow.h"
#include "helpwindow.h"
#include "engine/update.h"

// The resources are compiled into the static library of the windows, and nothing of the program
// names them: without this call the linker leaves them out, and the icon with them. (At global
// scope: the macro declares the initialiser there.)
static void InitResources() { Q_INIT_RESOURCE(kalvores); }

namespace {

// Qt's catalogue of its own texts in French: the system's (Debian's qt6-translations-l10n), else
// the copy that the Windows packages put beside the program.
void LoadQtTranslations(QApplication& app) {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              programDir + QStringLiteral("/translations"), programDir};
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && translator->load(QStringLiteral("qtbase_fr"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    // None found: Qt's texts stay English, and the program works as before.
    delete translator;
}

// The update's engine, made with the main window and ended after it.
std::unique_ptr<TUpdateEngine>& EngineSlot() {
    static std::unique_ptr<TUpdateEngine> engine;
    return engine;
}

TfDownload& Console() {
    CreateHiddenWindows();
    return *fDownload;
}

TfHelp& Help() {
    CreateHiddenWindows();
    return *fHelp;
}

void CreateMainWindow(const std::function<void(TfKalvores&)>& beforeCreate) {
    EngineSlot() = std::make_unique<TUpdateEngine>();
    // The global reference designates each window before its creation handler runs.
    fKalvores = new TfKalvores({EngineSlot().get(), Console, Help});
    if (beforeCreate) beforeCreate(*fKalvores);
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

TUpdateEngine& UpdateEngine() { return *EngineSlot(); }

void SetUpApplication(QApplication& app) {
    static constexpr char kSetUp[] = "kalvoresSetUp";
    if (app.property(kSetUp).toBool()) return;
    app.setProperty(kSetUp, true);
    InitResources();
    LoadQtTranslations(app);
}

int RunKalvores(QApplication& app, const std::function<void(QWidget*)>& onShown) {
    SetUpApplication(app);

    // The windows in the program's order. The console and the help window are not seen at the
    // start: they are made just after the main window has first been drawn, which comes sooner
    // for it, and before the user can ask for either of them.
    CreateMainWindow({});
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

void SetApplicationIcon() {
    if (!QApplication::windowIcon().isNull()) return;
    // The format is given: a resource name without suffix would otherwise be typed by the MIME
    // database and the image plugins, at a cost the start can feel.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"), "PNG")));
}

void CreateHiddenWindows() {
    // The icon, on every window shown or made before, first: the first image that the process
    // reads costs the set-up of Qt's image readers (their plug-ins looked up), which the main
    // window's first paint does not wait for.
    SetApplicationIcon();
    if (fDownload != nullptr) return;
    fDownload = new TfDownload;
    fHelp = new TfHelp;
}

void CreateWindows(const std::function<void(TfKalvores&)>& beforeCreate) {
    CreateMainWindow(beforeCreate);
    CreateHiddenWindows();
}

void DestroyWindows() {
    delete fHelp;
    delete fDownload;
    delete fKalvores;
    fHelp = nullptr;
    fDownload = nullptr;
    fKalvores = nullptr;
    EngineSlot().reset();
}
