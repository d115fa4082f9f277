// The main window TfKalvores and the procedures that write to its controls.
//
// How the pieces meet: the window owns the rate list `Rates`, its date `RatesDate` and the
// display order `SortKey`. Its handlers hand these to the core (src/core: reading the rate file,
// sorting, converting, extracting a downloaded page) and then to FillGrids and
// FillSelectionLists, which rewrite the tables and the two currency lists. Dialogs go through the
// seam of dialogs.h; every handler's body runs under RunGuarded. The update is the engine of
// update.h (the interpreter prCmd, the timer tiCmd, the console watch), handed to the window by
// the start sequence with the console and the help window: the window starts it and shows what
// it tells, its lines in the console window, its outcome as the extraction or the download error.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/devise.h"
#include "core/extraction.h"
#include "core/numformat.h"
#include "engine/systemformat.h"

class TRateFileWatch;
class TUpdateEngine;
class TfDownload;
class TfHelp;

namespace Ui {
class TfKalvores;
}

// What the main window is handed by the start sequence, which makes and owns all of it: the
// update's engine, and the console and the help window, each made when it is first asked for
// (the start makes them just after the main window's first paint).
struct TMainWindowPeers {
    TUpdateEngine* update = nullptr;
    std::function<TfDownload&()> console;
    std::function<TfHelp&()> help;
};

class TfKalvores final : public QMainWindow, private kalvores::IExtractHost {
    Q_OBJECT

public:
    explicit TfKalvores(TMainWindowPeers peers, QWidget* parent = nullptr);
    ~TfKalvores() override;

    Ui::TfKalvores& Form() { return *ui; }

    // The creation handler: set up the child process, read the rate file, sort, fill.
    void FormCreate();

    // Handlers, bound in the constructor.
    void mFileUpdateClick();
    void mFileExitClick();
    void mOptionsSortDefaultClick(bool checked);
    void mOptionsSortDeviseClick(bool checked);
    void mOptionsSortCurrencyClick(bool checked);
    void mOptionsSortCountryClick(bool checked);
    void mOptionsSelLimitClick();
    void mOptionsConsoleClick();
    void mHelpHelpClick();
    void mHelpAboutClick();
    void HelpKeyPressed();  // F1
    void btCalcClick();

    // Read access for the tests and the other windows.
    const kalvores::TKalvores& RatesList() const { return Rates; }
    const std::string& RatesDateText() const { return RatesDate; }
    const std::string& SortKeyText() const { return SortKey; }
    kalvores::TNumberFormat NumberFormat() const { return m_format; }
    void SetNumberFormat(kalvores::TNumberFormat format) { m_format = format; }
    // Fits the tables' font to the names they show at the window's scale.
    void FitCells();

    // Turns the downloaded page into the new rate file and shows it (after a successful download).
    void RunExtraction();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SortClick(QAction* item, bool checked, const char* key);
    // Fits the result box to the window's scale.
    void FitResult();
    // What the update tells.
    void UpdateStarted();
    void UpdateSucceeded();
    void UpdateFailed();
    void UpdateBusy();
    // The window that the update's dialogs belong to (none: the active window).
    QWidget* UpdateDialogParent();
    // The rate file written by another process: shown as after an update of this window's own,
    // with the user's order, list option, currencies and amount kept.
    void ShowNewRateFile();

    // IExtractHost
    void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind) override;
    void ClickSortDefault() override;
    void ShowRates(const kalvores::TKalvores& rates, const std::string& ratesDate) override;

    std::unique_ptr<Ui::TfKalvores> ui;
    TMainWindowPeers m_peers;
    TUpdateEngine* m_update = nullptr;  // the start sequence's
    TRateFileWatch* m_rateWatch = nullptr;

    std::string RatesDate;
    std::string SortKey;
    kalvores::TKalvores Rates;

    QFont m_resultFont;  // the result box's font as designed
    QFont m_cellFont;    // the tables' cells' font as designed
    kalvores::TNumberFormat m_format;
};

extern TfKalvores* fKalvores;


// Rewrite the title and the two tables of fKalvores.
void FillGrids(const kalvores::TKalvores& rates, const std::string& ratesDate);
// Refill and reset the two currency lists of fKalvores.
void FillSelectionLists(const kalvores::TKalvores& rates);
