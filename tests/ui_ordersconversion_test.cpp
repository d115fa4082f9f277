// The sort commands, the currency lists and "Calculer", driven through the real window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cmath>
#include <utility>

#include "gui/mainwindow.h"
#include "gui/resultbox.h"
#include "core/ratefile.h"
#include "test_support.h"
#include "ui_mainwindow.h"
#include "ui_support.h"

using namespace kalvores;
using namespace testing_support;

namespace {

const TNumberFormat kFrench = TNumberFormat::French();
const TNumberFormat kEnglish = TNumberFormat::English();

Ui::TfKalvores& Form() { return fKalvores->Form(); }

std::vector<std::string> Items(QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    return items;
}

std::vector<std::string> GridColumn(int column) {
    std::vector<std::string> values;
    for (QTableWidget* grid : {Form().grKalvores1, Form().grKalvores2}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* item = grid->item(row, column);
            if (item && !item->text().isEmpty()) values.push_back(item->text().toStdString());
        }
    }
    return values;
}

std::vector<bool> SortChecks() {
    return {Form().mOptionsSortDefault->isChecked(), Form().mOptionsSortDevise->isChecked(),
            Form().mOptionsSortCurrency->isChecked(), Form().mOptionsSortCountry->isChecked()};
}

const std::vector<std::string> kLimited = {"EUR", "USD", "GBP", "CHF", "SEK", "NOK", "DKK", "CAD", "ZAR",
                                           "JPY", "AUD", "NZD", "HKD", "SGD", "PLN", "HUF", "CZK"};

// The sample file in its working folder, and the program started on it.
struct SampleProgram {
    explicit SampleProgram(std::optional<TNumberFormat> format = kFrench, const std::string& file = {}) {
        WriteFile(kRateFile, file.empty() ? ReadFile(DistFile("kalvores.txt")) : file);
        program = std::make_unique<TProgram>(format);
    }
    TTempDir dir;
    TDialogRecorder dialogs;
    std::unique_ptr<TProgram> program;
};

std::string Calculate(const std::string& amount, const std::string& from, const std::string& to) {
    Form().edDepart->clear();
    QTest::keyClicks(Form().edDepart, QString::fromStdString(amount));
    Form().cobDepart->setCurrentText(QString::fromStdString(from));
    Form().cobArrivee->setCurrentText(QString::fromStdString(to));
    EXPECT_EQ(Form().cobDepart->currentText().toStdString(), from);
    EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), to);
    QTest::mouseClick(Form().btCalc, Qt::LeftButton);
    return Form().edArrivee->text().toStdString();
}

}  // namespace

TEST(Orders, SortCommandsReorderTablesAndLists) {
    SampleProgram p;
    Form().mOptionsSelLimit->trigger();  // full lists show the order
    struct Case {
        QAction* item;
        const char* key;
        std::vector<bool> checks;
        int column;  // the column that the order follows
        std::string first, last, arrival;
    };
    const std::vector<Case> cases = {
        {Form().mOptionsSortDevise, "devise", {false, true, false, false}, 1, "AUD", "ZAR", "AUD"},
        {Form().mOptionsSortCountry, "country", {false, false, false, true}, 0, "Afrique du Sud", "Turquie", "ZAR"},
        {Form().mOptionsSortCurrency, "currency", {false, false, true, false}, 2, "Baht thaïlandais", "Zloty polonais",
         "THB"},
        {Form().mOptionsSortDefault, "default", {true, false, false, false}, 1, "USD", "THB", "USD"},
    };
    for (const auto& c : cases) {
        c.item->trigger();
        EXPECT_EQ(fKalvores->SortKeyText(), c.key);
        EXPECT_EQ(SortChecks(), c.checks) << c.key;
        const auto column = GridColumn(c.column);
        ASSERT_EQ(column.size(), 31u);
        EXPECT_EQ(column.front(), c.first) << c.key;
        EXPECT_EQ(column.back(), c.last) << c.key;
        EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), c.arrival) << c.key;
        EXPECT_EQ(Form().cobDepart->currentText().toStdString(), "EUR");
        // The lists follow the tables' order, after the euro.
        std::vector<std::string> codes = {"EUR"};
        for (const auto& code : GridColumn(1)) codes.push_back(code);
        EXPECT_EQ(Items(Form().cobDepart), codes);
        EXPECT_EQ(Items(Form().cobArrivee), codes);
    }
    Form().mOptionsSortCountry->trigger();
    const auto countries = GridColumn(0);
    auto before = [&](const std::string& a, const std::string& b) {
        return std::find(countries.begin(), countries.end(), a) < std::find(countries.begin(), countries.end(), b);
    };
    EXPECT_TRUE(before("Russie", "République tchèque"));
    EXPECT_TRUE(before("Suisse", "Suède"));
    EXPECT_TRUE(p.dialogs.reports.empty());
}

TEST(Orders, ClickOnTheCheckedItemChangesNothing) {
    SampleProgram p;
    Form().mOptionsSortCountry->trigger();
    Form().cobArrivee->setCurrentIndex(5);
    Form().cobDepart->setCurrentIndex(3);
    const auto countries = GridColumn(0);
    Form().mOptionsSortCountry->trigger();
    EXPECT_EQ(SortChecks(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(Form().cobArrivee->currentIndex(), 5);
    EXPECT_EQ(Form().cobDepart->currentIndex(), 3);
    EXPECT_EQ(GridColumn(0), countries);
}

TEST(SelectionLists, LimitedAndFullLists) {
    SampleProgram p;
    EXPECT_EQ(Items(Form().cobDepart), kLimited);
    EXPECT_EQ(Items(Form().cobArrivee), kLimited);
    EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), "USD");
    // The limited lists do not follow the display order.
    Form().mOptionsSortDevise->trigger();
    EXPECT_EQ(Items(Form().cobDepart), kLimited);
    EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), "USD");
    Form().mOptionsSortDefault->trigger();

    Form().mOptionsSelLimit->trigger();
    EXPECT_FALSE(Form().mOptionsSelLimit->isChecked());
    std::vector<std::string> full = {"EUR"};
    for (std::string_view code : DefaultCodes) full.emplace_back(code);
    EXPECT_EQ(Items(Form().cobDepart), full);
    EXPECT_EQ(Items(Form().cobArrivee), full);
    EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), "USD");

    // Twice: the same lists as before, selections reset.
    Form().mOptionsSelLimit->trigger();
    Form().cobArrivee->setCurrentIndex(4);
    Form().mOptionsSelLimit->trigger();
    Form().mOptionsSelLimit->trigger();
    EXPECT_TRUE(Form().mOptionsSelLimit->isChecked());
    EXPECT_EQ(Items(Form().cobArrivee), kLimited);
    EXPECT_EQ(Form().cobArrivee->currentIndex(), 1);
    EXPECT_EQ(Form().cobDepart->currentIndex(), 0);
}

TEST(SelectionLists, AListHoldingTheEuroShowsItTwice) {
    SampleProgram p(kFrench, "d\r\nEUR Euro" + std::string(21, ' ') + " 1\r\nUSD Dollar" + std::string(19, ' ') + " 1,1\r\n");
    Form().mOptionsSelLimit->trigger();
    EXPECT_EQ(Items(Form().cobDepart), (std::vector<std::string>{"EUR", "USD", "EUR"}));
}

TEST(FailedStart, CommandsWorkOnTheEmptyList) {
    TTempDir dir;  // no rate file
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    ASSERT_EQ(dialogs.reports.size(), 1u);
    dialogs.reports.clear();

    // The limited lists still offer the principal codes, which the empty list lacks.
    Form().mOptionsSortDevise->trigger();
    EXPECT_EQ(Items(Form().cobDepart), kLimited);
    EXPECT_EQ(Calculate("100", "EUR", "USD"), "");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              (TMessage{"Données invalides", "Aucun cours valable pour la devise USD!", TMsgKind::Error}));

    Form().mOptionsSelLimit->trigger();
    EXPECT_EQ(Items(Form().cobDepart), (std::vector<std::string>{"EUR"}));
    EXPECT_EQ(Form().cobArrivee->currentIndex(), -1);
    Form().mOptionsSortDefault->trigger();
    EXPECT_EQ(Form().stTitle->text().toStdString(), "Cours de change Euro (EUR) - Banque de France ()");
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST(Conversion, CalculerThroughTheWindow) {
    const std::string file = "d\r\nUSD Dollar" + std::string(19, ' ') + " 1,1435\r\nGBP Livre" + std::string(20, ' ') +
                             " 0,8905\r\n";
    struct Case {
        TNumberFormat format;
        const char* amount;
        const char* from;
        const char* to;
        std::string result;
        std::vector<TMessage> messages;
    };
    const TMessage noAmount{"Données invalides", "Il faut bien entrer un montant!", TMsgKind::Error};
    const TMessage sameEur{"Données invalides", "Pas sensé de convertir des EUR en EUR!", TMsgKind::Warning};
    const std::vector<Case> cases = {
        {kFrench, "100", "EUR", "USD", "114,35", {}},
        {kFrench, "100", "USD", "GBP", "77,87", {}},
        {kFrench, "1234567", "EUR", "EUR", "1 234 567,00", {sameEur}},
        {kFrench, "1000000000", "EUR", "EUR", "1 000 000 000,00", {sameEur}},
        {kFrench, "1,5", "EUR", "USD", "1,72", {}},
        {kFrench, "-100", "USD", "EUR", "-87,45", {}},
        {kFrench, "-0,001", "EUR", "GBP", "0,00", {}},
        {kEnglish, "1.5", "EUR", "USD", "1.72", {}},
        {kFrench, "", "EUR", "USD", "", {noAmount}},
        {kFrench, "0,00", "EUR", "USD", "", {noAmount}},
        {kFrench, "100", "EUR", "CZK", "", {{"Données invalides", "Aucun cours valable pour la devise CZK!",
                                             TMsgKind::Error}}},
    };
    for (const auto& c : cases) {
        SampleProgram p(c.format, file);
        Form().edArrivee->setText("stale");
        EXPECT_EQ(Calculate(c.amount, c.from, c.to), c.result) << c.amount;
        EXPECT_EQ(p.dialogs.messages, c.messages) << c.amount;
        EXPECT_TRUE(p.dialogs.reports.empty()) << c.amount;
        EXPECT_EQ(Form().edDepart->text().toStdString(), c.amount);  // never rewritten
    }
}

TEST(Conversion, TextsThatAreNoNumberGoToTheErrorReport) {
    struct Case {
        TNumberFormat format;
        const char* amount;
    };
    for (const Case& c : std::vector<Case>{{kFrench, "1.5"}, {kFrench, " 100"}, {kEnglish, "1,000"}, {kFrench, "12a"}}) {
        SampleProgram p(c.format);
        Form().edArrivee->setText("stale");
        EXPECT_EQ(Calculate(c.amount, "EUR", "USD"), "");
        ASSERT_EQ(p.dialogs.reports.size(), 1u) << c.amount;
        EXPECT_EQ(p.dialogs.reports[0].text, std::string("\"").append(c.amount) +
                                                 "\" is an invalid float.\n\nPress OK to ignore and risk data "
                                                 "corruption.\nPress Abort to kill the program.");
        EXPECT_TRUE(p.dialogs.messages.empty());
    }
}

TEST(Conversion, EnterInTheAmountBoxPressesCalculer) {
    SampleProgram p;
    QTest::keyClicks(Form().edDepart, "100");
    QTest::keyClick(Form().edDepart, Qt::Key_Return);
    EXPECT_EQ(Form().edArrivee->text().toStdString(), "113,29");
}

namespace {

// A rate file of the given currencies, its rates written with the format's decimal separator.
std::string RateFile(const std::vector<std::pair<std::string, std::string>>& rates) {
    std::string file = "05.03.2019\r\n\r\n";
    for (const auto& [code, rate] : rates) file += code + " Name" + std::string(21, ' ') + " " + rate + "\r\n";
    return file;
}

}  // namespace

// The result box keeps its size; a figure wider than it is drawn in a smaller size of the same
// face, so that it shows whole; past the smallest size it shows its beginning and a mark of the
// cut. The text itself is the figure, whole, and so is the tool tip.
TEST(ResultBox, ShowsLongFiguresWholeInASmallerSizeOfItsFace) {
    struct Case {  // euros into `to`
        TNumberFormat format;
        const char* amount;
        const char* to;
        std::string result;
        bool whole;  // false: too long even at the smallest size
    };
    const std::vector<Case> cases = {
        {kFrench, "100", "USD", "113,29", true},
        {kFrench, "1000", "IDR", "16 007 310,00", true},
        {kFrench, "100000", "JPY", "12 680 000,00", true},
        {kFrench, "1321300000", "EUR", "1 321 300 000,00", true},
        {kFrench, "-1321300000", "EUR", "-1 321 300 000,00", true},
        {kEnglish, "1000000", "USD", "1,132,900.00", true},
        {kEnglish, "1321300000", "EUR", "1,321,300,000.00", true},
        {kFrench, "123456789012345678", "EUR", "123 456 789 012 345 680,00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        const bool french = c.format == kFrench;
        SampleProgram p(c.format, RateFile({{"USD", french ? "1,1329" : "1.1329"},
                                            {"JPY", french ? "126,80" : "126.80"},
                                            {"IDR", french ? "16007,31" : "16007.31"}}));
        Form().mOptionsSelLimit->trigger();  // all three in the lists
        QLineEdit* box = Form().edArrivee;
        const QFont designed = box->font();
        EXPECT_EQ(Calculate(c.amount, "EUR", c.to), c.result);
        EXPECT_EQ(box->toolTip().toStdString(), c.result);
        EXPECT_EQ(box->geometry(), QRect(1012, 568, 100, 31));

        // The same face, no larger than designed, and not below a readable size: a font height
        // of 10 where 17 was designed.
        const QFont used = box->font();
        const int smallest = static_cast<int>(std::lround(designed.pixelSize() * 10.0 / 17));
        EXPECT_EQ(QFontInfo(used).family(), QFontInfo(designed).family());
        EXPECT_LE(used.pixelSize(), designed.pixelSize());
        EXPECT_GE(used.pixelSize(), smallest);
        if (c.result.size() <= 6) {
            EXPECT_EQ(used.pixelSize(), designed.pixelSize());
        }

        // Drawn, the box shows the beginning of the figure, and its end where it is whole. The
        // text's room: inside the frame, less the 2 pixels that a line edit keeps on each side.
        const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const QRect room = box->contentsRect().adjusted(frame + 2, 0, -frame - 2, 0);
        const QString text = box->text();
        box->grab();
        EXPECT_EQ(box->cursorPositionAt(QPoint(room.left(), room.center().y())), 0);
        if (c.whole) {
            EXPECT_LE(QFontMetricsF(used).horizontalAdvance(text), room.width());
            EXPECT_EQ(box->cursorPositionAt(QPoint(room.right(), room.center().y())), text.size());
            if (c.result.size() >= 12) {
                EXPECT_LT(used.pixelSize(), designed.pixelSize());
            }
        } else {
            EXPECT_EQ(used.pixelSize(), smallest);
            EXPECT_LT(box->cursorPositionAt(QPoint(room.right(), room.center().y())), text.size());
        }
        // A cut figure is marked: its beginning, then an ellipsis, so that the beginning is not
        // read as the whole figure; the box draws it itself, in its own font and room.
        auto* result = static_cast<TResultBox*>(box);
        EXPECT_EQ(result->IsCut(), !c.whole);
        if (c.whole) {
            EXPECT_EQ(result->ShownText(), text);
        } else {
            const QString shown = result->ShownText();
            ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
            const QString beginning = shown.chopped(1);
            EXPECT_GT(beginning.size(), text.size() / 2);
            EXPECT_TRUE(text.startsWith(beginning));
            EXPECT_LE(QFontMetricsF(used).horizontalAdvance(shown), result->TextRoom().width());
            // One more character would not have fitted with the mark.
            EXPECT_GT(QFontMetricsF(used).horizontalAdvance(text.left(beginning.size() + 1) + QChar(0x2026)),
                      result->TextRoom().width());
        }
        // Nothing but the box for a screen reader, which reads the whole figure.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->childCount(), 0);
        EXPECT_EQ(box->findChildren<QWidget*>(), QList<QWidget*>());
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), text);
        // The whole figure can be selected, and copied from there.
        box->selectAll();
        EXPECT_EQ(box->selectedText(), text);

        // An empty box is back at the designed size.
        Form().edDepart->clear();
        QTest::mouseClick(Form().btCalc, Qt::LeftButton);
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(box->font().pixelSize(), designed.pixelSize());
        EXPECT_EQ(box->toolTip(), QString());
    }
}

namespace {

// The columns of `box`, drawn without the focus, that hold ink of its text: the first and the
// last, or -1 for both when there is none.
std::pair<int, int> InkColumns(QLineEdit* box) {
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ink = box->palette().color(QPalette::Text);
    const QRect inside = box->rect().adjusted(3, 3, -3, -3);  // clear of the frame
    int first = -1, last = -1;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x * image.width() / box->width(), y * image.height() / box->height());
            // Nearer the text's colour than the base's.
            if (std::abs(pixel.lightness() - ink.lightness()) < 100) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

}  // namespace

// A figure too long for the box, from a fresh start as after an earlier result: its beginning
// shows across the box, up to the mark at its right end.
TEST(ResultBox, ALongFigureShowsItsBeginningAcrossTheBoxFromAFreshStart) {
    struct Case {
        const char* what;
        const char* before;  // an amount converted first, or none
    };
    for (const Case& c : std::vector<Case>{{"fresh start", nullptr}, {"after a result", "50"}, {"after an error", "12a"}}) {
        SCOPED_TRACE(c.what);
        SampleProgram p;
        fKalvores->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fKalvores, kHangMs));
        if (c.before != nullptr) Calculate(c.before, "EUR", "USD");
        ASSERT_EQ(Calculate("1000000000000", "EUR", "USD"), "1 132 900 000 000,00");
        QLineEdit* box = Form().edArrivee;
        ASSERT_FALSE(box->hasFocus());
        const auto [first, last] = InkColumns(box);
        ASSERT_GE(first, 0) << "no ink";
        EXPECT_LT(first, box->width() / 4) << "the beginning does not show";
        EXPECT_GT(last, box->width() * 3 / 4) << "the figure does not run to the mark";
    }
}

// A result stands only beside the inputs it was computed from: a change of either list or of the
// amount empties the box.
TEST(ResultBox, AnyChangeOfTheInputsEmptiesIt) {
    struct Case {
        const char* what;
        void (*change)();
    };
    const std::vector<Case> cases = {
        {"arrival list", [] { Form().cobArrivee->setCurrentText("GBP"); }},
        {"departure list", [] { Form().cobDepart->setCurrentText("CHF"); }},
        {"amount typed", [] { QTest::keyClick(Form().edDepart, Qt::Key_0); }},
        {"amount erased", [] { QTest::keyClick(Form().edDepart, Qt::Key_Backspace); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleProgram p;
        ASSERT_NE(Calculate("50", "EUR", "USD"), "");
        c.change();
        EXPECT_EQ(Form().edArrivee->text().toStdString(), "");
        EXPECT_EQ(Form().edArrivee->toolTip().toStdString(), "");
        // The figure for the new inputs is one press away.
        QTest::mouseClick(Form().btCalc, Qt::LeftButton);
        EXPECT_NE(Form().edArrivee->text().toStdString(), "");
    }
}

// Every refill of the selection lists resets them, and the result box is emptied with them: the
// former result would stand beside currencies it was not computed for.
TEST(ResultBox, EveryRefillOfTheListsEmptiesIt) {
    struct Case {
        const char* what;
        void (*refill)();
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"sort by code", [] { Form().mOptionsSortDevise->trigger(); }, true},
        {"sort by country", [] { Form().mOptionsSortCountry->trigger(); }, true},
        {"limit item", [] { Form().mOptionsSelLimit->trigger(); }, true},
        {"update", [] { fKalvores->RunExtraction(); }, true},
        // No refill: the checked item does nothing.
        {"sort by the checked order", [] { Form().mOptionsSortDefault->trigger(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleProgram p;
        WriteFile(kPageFile, ReadFile(Fixture("download/page.html")));
        ASSERT_EQ(Calculate("100000", "EUR", "JPY"), "12 680 000,00");
        c.refill();
        EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), c.emptied ? "USD" : "JPY");
        EXPECT_EQ(Form().edArrivee->text().toStdString(), c.emptied ? "" : "12 680 000,00");
        EXPECT_EQ(Form().edArrivee->toolTip().toStdString(), c.emptied ? "" : "12 680 000,00");
        EXPECT_TRUE(p.dialogs.reports.empty());
        EXPECT_TRUE(p.dialogs.messages.empty());
    }
}
