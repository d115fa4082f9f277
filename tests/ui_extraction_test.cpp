// The page extraction seen in the main window: the new rates in the default order with "Défaut"
// checked, the former rates back after a refused page, and errors told by a dialog.
#include <gtest/gtest.h>

#include <cerrno>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <string>
#include <vector>

#include "core/extraction.h"
#include "extraction_support.h"
#include "gui/mainwindow.h"
#include "core/ratefile.h"
#include "test_support.h"
#include "ui_mainwindow.h"
#include "ui_support.h"

using namespace kalvores;
using namespace testing_support;

namespace {

const TNumberFormat kFrench = TNumberFormat::French();

Ui::TfKalvores& Form() { return fKalvores->Form(); }

// A cell without an item reads as an empty string, so a row the window failed to fill shows as a
// failed comparison instead of a null dereference.
std::string Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// The order matters: FullPageShowsTheNewRatesInDefaultOrder picks an entry by its index, 0 to 3,
// and 0 is the default order.
std::vector<QAction*> SortItems() {
    return {Form().mOptionsSortDefault, Form().mOptionsSortDevise, Form().mOptionsSortCurrency,
            Form().mOptionsSortCountry};
}

// The window's list and date, its title, tables and selection lists all say the same.
void ExpectWindowShows(const std::string& date, std::size_t count, double usdRate) {
    EXPECT_EQ(fKalvores->RatesDateText(), date);
    // An assertion, not an expectation, because the loop below indexes the list up to count; on
    // failure it leaves this helper only, and the calling test goes on.
    ASSERT_EQ(fKalvores->RatesList().size(), count);
    EXPECT_EQ(Form().stTitle->text().toStdString(), "Cours de change Euro (EUR) - Banque de France (" + date + ")");
    for (std::size_t i = 0; i < count; ++i) {
        // The first 16 rates fill the left table and the rest start again at row 0 of the right
        // one: with 31 rates, i = 15 is row 15 on the left, i = 16 row 0 on the right and i = 30
        // row 14.
        const int row = static_cast<int>(i % 16);
        QTableWidget* grid = i < 16 ? Form().grKalvores1 : Form().grKalvores2;
        EXPECT_EQ(Cell(grid, row, 1), std::string(DefaultCodes[i])) << i;  // the default order
        EXPECT_EQ(Cell(grid, row, 1), fKalvores->RatesList()[i].Code) << i;
    }
    // usdRate is looked for in the first row, so this holds only while USD leads the default
    // order.
    EXPECT_EQ(Cell(Form().grKalvores1, 0, 3), FormatRate(usdRate, kFrench));
    // The limit option is off: the euro, then every code of the list.
    EXPECT_EQ(Form().cobArrivee->count(), static_cast<int>(count) + 1);
    EXPECT_EQ(Form().cobArrivee->currentText().toStdString(), "USD");
    // "Défaut" checked, whatever was chosen before.
    EXPECT_EQ(fKalvores->SortKeyText(), "default");
    for (QAction* item : SortItems()) EXPECT_EQ(item->isChecked(), item == Form().mOptionsSortDefault);
}

}  // namespace

TEST(WindowExtraction, FullPageShowsTheNewRatesInDefaultOrder) {
    for (int before : {0, 1, 2, 3}) {
        SCOPED_TRACE(before);
        TTempDir dir;
        // Both files are written before the program starts: the window already shows the former
        // date below, with no other loading step, so the later date can only come from the
        // extraction.
        WriteFile(kRateFile, Page("former-rates.txt"));
        WriteFile(kPageFile, Page("realistic.html"));
        TDialogRecorder dialogs;
        TProgram program(kFrench);
        // ExpectWindowShows counts one entry more than the rates, 32 for 31, which needs this
        // option off.
        Form().mOptionsSelLimit->setChecked(false);
        SortItems()[static_cast<std::size_t>(before)]->trigger();
        EXPECT_EQ(fKalvores->RatesDateText(), "04.03.2019");

        fKalvores->RunExtraction();
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(dialogs.reports.empty());
        EXPECT_EQ(ReadFile(kRateFile), Page("realistic.expected.txt"));
        ExpectWindowShows("05.03.2019", 31, 1.1329);
    }
}

TEST(WindowExtraction, RefusedPageBringsTheFormerRatesBack) {
    TTempDir dir;
    WriteFile(kRateFile, Page("former-rates.txt"));
    WriteFile(kPageFile, Page("rows-15.html"));
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    Form().mOptionsSelLimit->setChecked(false);
    // A sort other than the default is chosen first, so the final check proves that a refused page
    // resets the order too, while the date and the USD rate, 1.1216 and not 1.1329, stay the
    // former ones.
    Form().mOptionsSortCountry->trigger();

    fKalvores->RunExtraction();
    EXPECT_EQ(dialogs.messages, (std::vector<TMessage>{{kUpdateErrorCaption, kTooFewRowsText, TMsgKind::Error}}));
    EXPECT_TRUE(dialogs.reports.empty());
    ExpectWindowShows("04.03.2019", 31, 1.1216);
}

TEST(WindowExtraction, ErrorsAreToldByTheUpdateDialogNotTheErrorReport) {
    TTempDir dir;
    WriteFile(kRateFile, Page("former-rates.txt"));  // and no kalvores.tmp
    TDialogRecorder dialogs;
    TProgram program(kFrench);
    Form().mOptionsSelLimit->setChecked(false);
    Form().mOptionsSortDevise->trigger();

    fKalvores->RunExtraction();
    // The expected text is built from ENOENT, as the page file was never written in this folder.
    EXPECT_EQ(dialogs.messages,
              (std::vector<TMessage>{{kUpdateErrorCaption,
                                      InOutMessage("Impossible d'ouvrir le fichier", kPageFile, ENOENT) + ".",
                                      TMsgKind::Error}}));
    EXPECT_TRUE(dialogs.reports.empty());
    ExpectWindowShows("04.03.2019", 31, 1.1216);
}
