// main() of the window tests: a QApplication on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWindow>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "gui/startup.h"
#include "ui_support.h"

namespace testing_support {

TDialogRecorder::TDialogRecorder() : m_saved(Dialogs()) {
    Dialogs().message = [this](const std::string& caption, const std::string& text, kalvores::TMsgKind kind,
                               QWidget* parent) {
        messages.push_back({caption, text, kind});
        parents.push_back(parent);
    };
    Dialogs().errorReport = [this](const std::string& title, const std::string& text) {
        reports.push_back({title, text});
        return answer;
    };
    Dialogs().abortProgram = [this] { ++aborts; };
}

TDialogRecorder::~TDialogRecorder() { Dialogs() = m_saved; }

TProgram::TProgram(std::optional<kalvores::TNumberFormat> format) {
    // The separators, where given, are set before FormCreate reads the rate file.
    CreateWindows([&](TfKalvores& window) {
        if (format) window.SetNumberFormat(*format);
    });
}

TProgram::~TProgram() { DestroyWindows(); }

void HideWhenNoFrameIsOut(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr || !handle->isExposed() ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window->hide();
        return;
    }
    // Qt's Wayland client gives a window the update asked for only once the compositor has
    // answered its last frame, and that answer's callback has been destroyed. The window is hidden
    // right then, before the update can draw a new frame; the update itself is not needed.
    class THideAtUpdate final : public QObject {
    public:
        explicit THideAtUpdate(QWidget* window) : m_window(window) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::UpdateRequest || hidden) return false;
            hidden = true;
            m_window->hide();
            return true;
        }
        bool hidden = false;

    private:
        QWidget* m_window;
    } hideAtUpdate(window);
    handle->installEventFilter(&hideAtUpdate);
    handle->requestUpdate();
    // A window that the compositor no longer draws gets no answer: hidden anyway.
    RunUntil([&] { return hideAtUpdate.hidden; }, 10000);
    handle->removeEventFilter(&hideAtUpdate);
    if (!hideAtUpdate.hidden) window->hide();
}

std::string AccessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name).toStdString() : std::string("(no interface)");
}

std::string AccessibleName(QAction* action) {
    // A menu item has its interface as a child of the menu's or the menu bar's.
    for (QObject* shownBy : action->associatedObjects()) {
        QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(shownBy);
        for (int i = 0; owner && i < owner->childCount(); ++i) {
            QAccessibleInterface* item = owner->child(i);
            if (item && item->object() == action) return item->text(QAccessible::Name).toStdString();
        }
    }
    return "(no interface)";
}

}  // namespace testing_support

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
