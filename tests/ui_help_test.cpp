// The help window and the About box: the structure of the help text as the real window holds it,
// the Aide menu's show/hide, "Fermer", the About text, and Quitter with the help window open.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/helpwindow.h"
#include "ui_mainwindow.h"
#include "ui_helpwindow.h"
#include "ui_support.h"

using namespace testing_support;

namespace {

// GoogleTest compares and prints std::string, so Qt texts are turned into the same UTF-8 bytes
// that the literals in these tests hold. A failure then shows readable accented letters.
std::string U8(const QString& s) { return s.toUtf8().toStdString(); }
// Length on screen: characters, not UTF-8 bytes and not UTF-16 units.
qsizetype Chars(const QString& s) { return s.toUcs4().size(); }

// The three windows of a start in a fresh folder that holds the sample rate file.
class HelpWindow : public ::testing::Test {
protected:
    // The rate file must be in the folder before the program is built, because the program reads
    // it while starting. A report at that point means the start itself failed, so the test stops
    // there; front() is evaluated only when the list is not empty.
    void SetUp() override {
        WriteFile("kalvores.txt", ReadFile(DistFile("kalvores.txt")));
        program = std::make_unique<TProgram>();
        ASSERT_TRUE(dialogs.reports.empty()) << dialogs.reports.front().text;
        fKalvores->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fKalvores, kHangMs));
    }

    // The forms are reached through the global window pointers, so these helpers may be used only
    // once SetUp has built the program.
    Ui::TfKalvores& Main() { return fKalvores->Form(); }
    Ui::TfHelp& Help() { return fHelp->Form(); }
    // The entries count from 0 while the tests count lines from 1, so line n is at index n - 1.
    // The split keeps empty entries, which the checks on blank lines depend on.
    QStringList HelpLines() { return Help().memoHelp->toPlainText().split(QLatin1Char('\n')); }

    // Members are destroyed in reverse order: the program goes first, while the dialog recorder
    // and the folder still exist. Keep this order when adding members.
    TTempDir dir;
    TDialogRecorder dialogs;
    std::unique_ptr<TProgram> program;
};

// ---- The help text

struct THeading {
    int line;  // 1-based
    const char* text;
    char underline;
};

TEST_F(HelpWindow, HelpTextHasItsEightyLinesWithTheBlankLinesBetweenBlocks) {
    const QStringList lines = HelpLines();
    // This stops the test on a wrong count, since the loop below indexes up to lines[79] and would
    // run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 80);
    // A block is one paragraph, so lines wrapped on screen do not add to this count.
    EXPECT_EQ(Help().memoHelp->blockCount(), 80);

    // These are 26 of the 80 lines, counted from 1; the other 54 must hold text. Inserting a line
    // in the help text shifts all later numbers here and in the tests below.
    const std::vector<int> empty = {2,  5,  9,  13, 16, 24, 28, 32, 35, 39, 43, 47, 49,
                                    53, 56, 58, 60, 62, 64, 66, 69, 71, 73, 75, 77, 79};
    for (int line = 1; line <= 80; ++line) {
        const bool expectEmpty = std::find(empty.begin(), empty.end(), line) != empty.end();
        const QString& text = lines[line - 1];
        if (expectEmpty) {
            EXPECT_TRUE(text.isEmpty()) << "line " << line << " should be empty: " << U8(text);
        } else {
            // Trimming makes a line of mere blanks fail here, while a blank line above must have
            // no characters at all, not even a space.
            EXPECT_FALSE(text.trimmed().isEmpty()) << "line " << line << " should hold text";
        }
    }
}

TEST_F(HelpWindow, HeadingsStandAsFixedAndAreUnderlinedToTheirLengthOnScreen) {
    const QStringList lines = HelpLines();
    ASSERT_EQ(lines.size(), 80);
    const std::vector<THeading> headings = {
        {3, "Menu \"Fichier\".", '='},
        {6, "Mise-à-jour.", '-'},
        {10, "Quitter.", '-'},
        {14, "Menu \"Options\".", '='},
        {17, "Tri des données dans les tableaux -> ...", '-'},
        {25, "Limiter la sélection aux kalvores \"principales\".", '-'},
        {29, "Montrer la console lors de la mise-à-jour.", '-'},
        {33, "Menu \"Aide\".", '='},
        {36, "Aide programme.", '-'},
        {40, "Info programme.", '-'},
        {54, "Description simple.", '-'},
        {67, "Description technique.", '-'},
    };
    for (const THeading& h : headings) {
        const QString heading = lines[h.line - 1];
        EXPECT_EQ(U8(heading), h.text) << "line " << h.line;
        // An underline counted in bytes would be one "-" too long per accented letter.
        EXPECT_EQ(U8(lines[h.line]), std::string(static_cast<std::size_t>(Chars(heading)), h.underline))
            << "underline of line " << h.line;
    }
}

TEST_F(HelpWindow, TopicTitlesAreFramedByLinesOfTheirLength) {
    const QStringList lines = HelpLines();
    ASSERT_EQ(lines.size(), 80);
    const std::vector<std::pair<int, const char*>> titles = {
        {45, "= Conversion de devise. ="},
        {51, "= Mise-à-jour des cours de change. ="},
    };
    for (const auto& [line, text] : titles) {
        const QString title = lines[line - 1];
        EXPECT_EQ(U8(title), text) << "line " << line;
        const std::string frame(static_cast<std::size_t>(Chars(title)), '=');
        EXPECT_EQ(U8(lines[line - 2]), frame) << "frame above line " << line;
        EXPECT_EQ(U8(lines[line]), frame) << "frame below line " << line;
    }
}

TEST_F(HelpWindow, SortOrdersAreListedWithTheirNamesPaddedToNineCharacters) {
    const QStringList lines = HelpLines();
    ASSERT_EQ(lines.size(), 80);
    const std::vector<std::pair<int, QString>> orders = {
        {20, QStringLiteral("défault")},
        {21, QStringLiteral("devise")},
        {22, QStringLiteral("monnaie")},
        {23, QStringLiteral("pays")},
    };
    for (const auto& [line, name] : orders) {
        const QString text = lines[line - 1];
        // Padded by characters: "défault" takes two blanks although it is eight bytes long.
        const QString lead = QStringLiteral("  - ") + name.leftJustified(9, QLatin1Char(' '));
        // The lead is four characters of list mark plus nine of padded name, so each description
        // starts at index 13.
        EXPECT_TRUE(text.startsWith(lead)) << "line " << line << ": " << U8(text);
        EXPECT_GT(text.size(), lead.size()) << "line " << line << " has no description";
        // EXPECT_GT does not stop the test, so this guard keeps the next index inside the text
        // when the description is absent.
        if (text.size() > lead.size()) {
            // A column one blank too wide would still pass startsWith; demanding a non-blank at
            // index 13 fixes the padding at exactly nine.
            EXPECT_NE(text[lead.size()], QLatin1Char(' ')) << "line " << line;
        }
    }
}

TEST_F(HelpWindow, QuotedTextsAndNamedFilesAreThereByteForByte) {
    const QStringList lines = HelpLines();
    ASSERT_EQ(lines.size(), 80);
    EXPECT_EQ(U8(lines[11]), "Quitter l'application.");
    // A line may appear several times; each piece is looked for on its own, so their order within
    // the line is not checked.
    const std::vector<std::pair<int, const char*>> pieces = {
        {1, "\"Kalvores\""},
        {1, "31"},
        {8, "Banque de France (https://"},
        {48, "\"Calculer\""},
        {57, "\"Mise-à-jour\""},
        {61, "1. "},
        {63, "2. "},
        {65, "\"Pays inconnu\""},
        {72, "1. "},
        {72, "kalvores.tmp"},
        {72, "wget.sh"},
        {72, "wget.bat"},
        {74, "2. "},
        {76, "3. "},
        {76, "kalvores.txt"},
        {76, "kalvores.bak"},
        {78, "4. "},
        {78, "kalvores.bak"},
    };
    for (const auto& [line, piece] : pieces) {
        const std::string text = U8(lines[line - 1]);
        const std::string wanted(piece);
        // The numbered paragraphs begin with their number; the rest may stand anywhere.
        const bool numbered = wanted.size() == 3 && wanted[1] == '.';
        if (numbered) {
            // Searching backwards from position 0 can match only at the very start, so the result
            // is 0 or npos.
            EXPECT_EQ(text.rfind(wanted, 0), 0U) << "line " << line << ": " << text;
        } else {
            EXPECT_NE(text.find(wanted), std::string::npos) << "line " << line << " lacks " << wanted;
        }
    }
}

// ---- The window

TEST_F(HelpWindow, IsAPlainWindowWithoutTitleBarButtonsAndAWrappingReadOnlyText) {
    const Qt::WindowFlags flags = fHelp->windowFlags();
    // This flag makes Qt take the title-bar hints as given. Without it Qt adds its default buttons
    // to a window that names none.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
        EXPECT_FALSE(flags.testFlag(button)) << "title-bar button flag " << button;
    }
    // The fixture shows just the main window, so this sees the state the program's start leaves
    // behind.
    EXPECT_FALSE(fHelp->isVisible()) << "the help window starts hidden";
    EXPECT_EQ(fHelp->windowModality(), Qt::NonModal);

    QPlainTextEdit* memo = Help().memoHelp;
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The test is on the Tab bit alone; a policy that accepts focus by click would still pass.
    EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus) << "the text is left out of the Tab order";
    // A proportional fallback would break the underlines and the sort-order column.
    const QFontMetricsF metrics(memo->font());
    // Ascent plus descent leaves out the spacing between lines. The tolerance admits 14 to 16, as
    // fonts differ slightly between systems.
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 15, 1) << "font height 15";
    // QFontInfo describes the font really in use, not the one asked for, so a substitute for a
    // missing font is noticed.
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch()) << U8(QFontInfo(memo->font()).family());
    EXPECT_EQ(U8(Help().btClose->text()), "Fermer");
    EXPECT_EQ(U8(fHelp->windowTitle()), "Aide \"Kalvores\"");
}

TEST_F(HelpWindow, AideShowsTheWindowInFrontThenHidesItAgain) {
    Main().mHelpHelp->trigger();
    ASSERT_TRUE(fHelp->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs)) << "shown in front";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window stays usable";

    Main().mHelpHelp->trigger();
    EXPECT_FALSE(fHelp->isVisible());
    EXPECT_FALSE(Main().mHelpHelp->isChecked()) << "the item carries no check mark";
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HelpWindow, AideHidesTheWindowWhenItIsCoveredAndShowsItInFrontNext) {
    Main().mHelpHelp->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs));

    // The main window comes to the front and covers the help window, which stays visible.
    fKalvores->raise();
    fKalvores->activateWindow();
    // Activation arrives asynchronously. Without this wait the next click could come while the
    // help window is still in front, and the covered case would not be tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fKalvores, kHangMs));
    // Qt's visible state says that a window is shown, not that it can be seen, so a covered window
    // still counts.
    ASSERT_TRUE(fHelp->isVisible());

    Main().mHelpHelp->trigger();
    EXPECT_FALSE(fHelp->isVisible()) << "covered is still visible: the click hides it";

    Main().mHelpHelp->trigger();
    EXPECT_TRUE(fHelp->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs)) << "shown again in front of the main window";
}

TEST_F(HelpWindow, FermerHidesTheWindowAndAideShowsTheSameTextAgain) {
    // The text is taken before the first showing, so a change made by showing, hiding or showing
    // again would be found.
    const QString before = Help().memoHelp->toPlainText();
    Main().mHelpHelp->trigger();
    ASSERT_TRUE(fHelp->isVisible());

    QTest::mouseClick(Help().btClose, Qt::LeftButton);
    EXPECT_FALSE(fHelp->isVisible());
    EXPECT_TRUE(fKalvores->isVisible()) << "closing the help window leaves the program running";

    Main().mHelpHelp->trigger();
    EXPECT_TRUE(fHelp->isVisible());
    EXPECT_EQ(Help().memoHelp->toPlainText(), before);
    EXPECT_EQ(Help().memoHelp->blockCount(), 80);
}

TEST_F(HelpWindow, AMinimisedHelpWindowIsShownAgainByAide) {
    Main().mHelpHelp->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fHelp, kHangMs));
    // As a window manager does that offers minimise although the window asks for no button.
    fHelp->showMinimized();
    ASSERT_TRUE(fHelp->isMinimized());
    // Qt keeps a minimised window visible, so isVisible() alone cannot tell it from one on screen.
    // The menu item has to look at the minimised state too, or the click below would hide the
    // window.
    ASSERT_TRUE(fHelp->isVisible());

    Main().mHelpHelp->trigger();
    EXPECT_TRUE(fHelp->isVisible()) << "minimised counts as not shown: the click shows it";
    EXPECT_FALSE(fHelp->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs)) << "restored in front";

    // The second click proves that restoring put the toggle back in step; the third, that no
    // minimised state is left over when the window returns.
    Main().mHelpHelp->trigger();
    EXPECT_FALSE(fHelp->isVisible()) << "shown now, so the next click hides it";
    Main().mHelpHelp->trigger();
    EXPECT_TRUE(fHelp->isVisible());
    EXPECT_FALSE(fHelp->isMinimized());
}

// ---- The About box

TEST_F(HelpWindow, InfoShowsTheAboutBoxWithDescriptionEmptyLineAndVersion) {
    Main().mHelpAbout->trigger();
    // front() below needs an entry, and a count above one would mean the click raised more than
    // one box.
    ASSERT_EQ(dialogs.messages.size(), 1U);
    const TMessage& box = dialogs.messages.front();
    EXPECT_EQ(box.caption, "About \"Kalvores\"");
    EXPECT_EQ(box.kind, kalvores::TMsgKind::Information);
    EXPECT_EQ(box.text, AboutText());

    const std::string description =
        "\"Kalvores\" est un convertisseur de kalvores, se basant sur les cours de change publiés "
        "sur le site Web de la Banque de France (";
    ASSERT_EQ(box.text.rfind(description, 0), 0U) << box.text;
    // The two carriage returns make the one empty line, right after the address.
    const std::size_t breakAt = box.text.find("\r\r");
    ASSERT_NE(breakAt, std::string::npos);
    EXPECT_EQ(box.text.compare(breakAt - 2, 2, ")."), 0) << box.text;
    // Neither kind of line break may come earlier, so a lone "\n" is caught as well as a "\r".
    EXPECT_EQ(box.text.find_first_of("\r\n"), breakAt) << "no other line break before the empty line";
    // The description ends with the opening bracket and ")." takes the two characters before the
    // break. What lies between is the address, hence the length of the description and 2 are taken
    // off.
    const std::string address = box.text.substr(description.size(), breakAt - 2 - description.size());
    EXPECT_EQ(address.rfind("https://", 0), 0U) << address;

    const std::string version = box.text.substr(breakAt + 2);
    EXPECT_EQ(version.find_first_of("\r\n"), std::string::npos) << "the version is one line";
    for (const char* piece : {"1.0", "Kalvores", "2026"}) {
        EXPECT_NE(version.find(piece), std::string::npos) << "version line lacks " << piece << ": " << version;
    }
    EXPECT_FALSE(fHelp->isVisible()) << "Info leaves the help window alone";
}

// The lines of a paragraph as a word-wrapped label of `width` lays them out.
QStringList WrappedLines(const QString& paragraph, const QFont& font, int width) {
    // This repeats the label's wrapping outside the label, because QLabel does not tell where its
    // lines break.
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how many characters the line takes, so it must be set before the start
        // and length are read and before the next line is created. Once the text is used up,
        // createLine() gives an invalid line and the loop ends.
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

TEST_F(HelpWindow, TheAboutBoxShowsItsTextUnalteredWithTheAddressOnOneLine) {
    const QString about = QString::fromStdString(AboutText());
    const qsizetype open = about.indexOf(QStringLiteral("(https://"));
    // The 2 takes in the closing bracket and full stop, so the piece runs from "(" to "." and the
    // punctuation must stay on the address's line too.
    const qsizetype close = about.indexOf(QStringLiteral(")."), open) + 2;
    ASSERT_GT(open, 0);
    const QString address = about.mid(open, close - open);
    const QString firstParagraph = about.left(about.indexOf(QLatin1Char('\r')));
    // The font is shared by the whole application. Each pass starts from this copy, and the copy
    // is put back after the loop.
    const QFont saved = QApplication::font();
    // Font sizes move the place where the lines wrap across the whole address.
    for (int pixels = 9; pixels <= 22; ++pixels) {
        SCOPED_TRACE("font of " + std::to_string(pixels) + " px");
        QFont font = saved;
        font.setPixelSize(pixels);
        // Set before the box is made, so that the box is laid out and sized with this font.
        QApplication::setFont(font);
        // The box has no parent; the pointer deletes it at the end of each pass, so the boxes do
        // not pile up.
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(kAboutCaption, AboutText(), kalvores::TMsgKind::Information, nullptr);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), kHangMs));
        // The box works out its size again on every layout request; the first come at once.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // This is the object name Qt itself gives to the text label inside a QMessageBox.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(U8(box->windowTitle()), "About \"Kalvores\"");
        // What is shown, what a screen reader gets and what Ctrl+C copies: the text itself.
        EXPECT_EQ(U8(label->text()), AboutText());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(U8(iface->text(QAccessible::Name)), AboutText());
        // Emptied first, so that text found after the key press comes from this box and not from
        // an earlier pass.
        QApplication::clipboard()->clear();
        QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        // Windows copies the whole box (caption, text, buttons); elsewhere the box copies nothing.
        if (!copied.isEmpty()) {
            EXPECT_TRUE(copied.contains(about)) << U8(copied);
        }
        // U+2060 is the invisible word joiner. It could hold an address together, but would then
        // travel along with the copied text.
        EXPECT_FALSE(copied.contains(QChar(0x2060)));

        // The wrapped lines break between words, never inside the address.
        ASSERT_TRUE(label->wordWrap());
        // The contents rectangle is the area left for text inside the label's frame. A wider
        // figure would hide breaks that the user sees.
        const QStringList lines = WrappedLines(firstParagraph, label->font(), label->contentsRect().width());
        // On a single line the address could not be split, and the next check would prove nothing.
        EXPECT_GT(lines.size(), 1) << "the description is wrapped";
        // An address cut by a wrap is whole in none of the lines, so finding it in one is enough.
        const bool whole = std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(address); });
        EXPECT_TRUE(whole) << U8(lines.join(QStringLiteral(" | ")));
        // Widening the box for the address must not push it beyond the screen's usable width.
        EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
    }
    QApplication::setFont(saved);
    // A text without an address keeps the width it is given.
    EXPECT_EQ(WidthKeepingAddressesWhole(QStringLiteral("Il faut bien entrer un montant!"), saved, 40), 40);
}

// ---- Quitter

TEST_F(HelpWindow, QuitterWithTheHelpWindowOpenEndsTheEventLoop) {
    Main().mHelpHelp->trigger();
    ASSERT_TRUE(fHelp->isVisible());

    // Any value but 0 would do: it tells an end forced by the watchdog from the program's own.
    constexpr int kTimedOut = 77;
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    // The click is queued for the loop's first round. Triggered before exec(), a request to quit
    // would have no loop to end.
    QTimer::singleShot(0, fKalvores, [] { fKalvores->Form().mFileExit->trigger(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If Quitter fails to end the loop, this does, and the test fails with 77 instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
    watchdog.start(kHangMs);

    const int result = QApplication::exec();
    // Stopped so that it cannot fire once the program's own end has been reached.
    watchdog.stop();
    EXPECT_EQ(result, 0) << "the program's event loop did not end";
    EXPECT_EQ(aboutToQuit.count(), 1);
    EXPECT_FALSE(fKalvores->isVisible());
    // Quitting must go through without a message to answer or an error reported.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.reports.empty());
}

}  // namespace
