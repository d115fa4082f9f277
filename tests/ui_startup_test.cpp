// What the start sequence gives the application before the windows: the program's icon on every
// window, and Qt's own texts in French whatever the system's language, the program's own texts
// staying as they are.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "core/ratefile.h"
#include "gui/startup.h"
#include "test_support.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"
#include "ui_helpwindow.h"
#include "ui_support.h"

using namespace testing_support;

namespace {

std::string U8(const QString& s) { return s.toUtf8().toStdString(); }

// Starts the program as main does, in a folder with the sample rates; once the event loop runs
// and the three windows are there, runs `check`, then ends the loop.
void WhileRunning(const std::function<void()>& check) {
    TTempDir dir;
    WriteFile(kalvores::kRateFile, ReadFile(DistFile("kalvores.txt")));
    TDialogRecorder dialogs;
    bool checked = false;
    QTimer deadline;
    QObject::connect(&deadline, &QTimer::timeout, &QCoreApplication::quit);
    const int result = RunKalvores(*qApp, [&](QWidget*) {
        deadline.start(kHangMs);
        QTimer::singleShot(0, qApp, [&] {
            CreateHiddenWindows();
            check();
            checked = true;
            QCoreApplication::quit();
        });
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(dialogs.reports.empty());
}

struct TWindow {
    const char* name;
    QWidget* window;
};

std::vector<TWindow> Windows() { return {{"main", fKalvores}, {"console", fDownload}, {"help", fHelp}}; }

// The items of the context menu that a right click on `widget` opens, without their shortcuts.
std::vector<std::string> ContextMenu(QWidget* widget) {
    widget->window()->show();
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* target = area ? area->viewport() : widget;  // a scroll area's clicks land on its view
    const QPoint at = target->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &click);
    QPointer<QMenu> menu;
    RunUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, kHangMs);
    std::vector<std::string> items;
    if (menu == nullptr) return {"(no menu)"};
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) items.push_back(U8(action->text().section(QLatin1Char('\t'), 0, 0)));
    }
    menu->close();
    RunUntil([&] { return QApplication::activePopupWidget() == nullptr; }, kHangMs);
    return items;
}

std::vector<std::string> ButtonTexts(const QMessageBox& box) {
    std::vector<std::string> texts;
    for (const QAbstractButton* button : box.buttons()) texts.push_back(U8(button->text()));
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace

TEST(Start, EveryWindowShowsTheProgramsIcon) {
    WhileRunning([] {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/MAINICON")));
        EXPECT_FALSE(QApplication::windowIcon().isNull());
        for (const TWindow& w : Windows()) {
            SCOPED_TRACE(w.name);
            w.window->show();
            const QIcon icon = w.window->windowIcon();
            EXPECT_FALSE(icon.isNull());
            EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
            // What the window system is given for the window's frame and the task bar.
            ASSERT_NE(w.window->windowHandle(), nullptr);
            EXPECT_FALSE(w.window->windowHandle()->icon().isNull());
        }
    });
}

TEST(Start, QtsOwnTextsAreFrench) {
    const std::vector<std::string> editable{"&Annuler", "&Rétablir", "Co&uper", "Cop&ier",
                                            "Co&ller", "Supprimer", "Tout sélectionner"};
    const std::vector<std::string> readOnly{"Cop&ier", "Tout sélectionner"};
    WhileRunning([&] {
        struct Case {
            const char* name;
            QWidget* widget;
            const std::vector<std::string>& items;
        };
        for (const Case& c : std::vector<Case>{{"amount", fKalvores->Form().edDepart, editable},
                                               {"result", fKalvores->Form().edArrivee, readOnly},
                                               {"console", fDownload->Form().memoCmd, editable},
                                               {"help text", fHelp->Form().memoHelp, readOnly}}) {
            EXPECT_EQ(ContextMenu(c.widget), c.items) << c.name;
        }
    });
}

TEST(Start, TheProgramsOwnDialogTextsStayAsTheyAre) {
    WhileRunning([] {
        // The About box as the menu asks for it, and as the message dialog builds it.
        TDialogRecorder dialogs;
        fKalvores->Form().mHelpAbout->trigger();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "About \"Kalvores\"");
        EXPECT_EQ(dialogs.messages[0].text, AboutText());
        for (const auto kind : {kalvores::TMsgKind::Information, kalvores::TMsgKind::Warning, kalvores::TMsgKind::Error}) {
            const auto box = MakeMessageBox(kAboutCaption, AboutText(), kind, nullptr);
            EXPECT_EQ(U8(box->windowTitle()), "About \"Kalvores\"");
            EXPECT_EQ(U8(box->text()), AboutText());
            EXPECT_EQ(ButtonTexts(*box), (std::vector<std::string>{"OK"}));
        }
        // The default error report.
        const std::string text = ErrorReportText("\"x\" is an invalid float");
        const auto report = MakeErrorReportBox("kalvores", text, nullptr);
        EXPECT_EQ(U8(report->windowTitle()), "kalvores");
        EXPECT_EQ(U8(report->text()), text);
        EXPECT_EQ(ButtonTexts(*report), (std::vector<std::string>{"Abort", "OK"}));
        ASSERT_NE(report->defaultButton(), nullptr);
        EXPECT_EQ(U8(report->defaultButton()->text()), "OK");
        EXPECT_EQ(U8(report->button(QMessageBox::Abort)->text()), "Abort");
    });
}
