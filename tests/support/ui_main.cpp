// main() of the window tests: a QApplication on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>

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
