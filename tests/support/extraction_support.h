// The extraction as its tests drive it: a window that records, the former files, what the files
// must hold afterwards, and a table runner for the failures on the real file system.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/devise.h"
#include "core/extraction.h"
#include "core/numformat.h"
#include "test_support.h"

namespace testing_support {

// The window as the extraction sees it: every dialog and call, and what was shown last.
class TFakeHost final : public kalvores::IExtractHost {
public:
    void ShowMessage(const std::string& caption, const std::string& text, kalvores::TMsgKind kind) override;
    void ClickSortDefault() override;
    void ShowRates(const kalvores::TKalvores& rates, const std::string& ratesDate) override;

    std::vector<TMessage> messages;
    std::vector<std::string> calls;
    kalvores::TKalvores shownRates;
    std::string shownDate;
};

struct TRun {
    TFakeHost host;
    kalvores::TExtractResult result;  // what ExtractRates returned
    std::string date = "stale";
    kalvores::TKalvores rates = {kalvores::TDevise{"Nulle part", "XXX", "stale", 1.0}};
};

void Extract(TRun& run, kalvores::TNumberFormat format = kalvores::TNumberFormat::French());

// A page of the fixtures (tests/fixtures/pages); "rows-N.html" is RowsPage(N).
std::string Page(const std::string& name);
// The plain page of rows-40.html cut after its first `rows` data rows (at most 40).
std::string RowsPage(std::size_t rows);
// The former rate file: LF line ends and none after the last line, as an editor may leave it.
const std::string& Former();
// The same after a line-by-line copy: CR LF after every line.
std::string FormerCopied();
inline const std::string kOldBackup = "03.03.2019\r\n\r\nUSD Dollar des Etats-Unis     1,1300\r\n";

TMessage UpdateError(const std::string& text);
inline const TMessage kTooFew = {kalvores::kUpdateErrorCaption, kalvores::kTooFewRowsText, kalvores::TMsgKind::Error};

// The list and date that the rate file on disk gives in the default order; empty when it does
// not read whole.
std::pair<std::string, kalvores::TKalvores> FromDisk(kalvores::TNumberFormat format);
// The window (what was shown last) and the list the conversions use both match the file.
void ExpectWindowAgreesWithDisk(const TFakeHost& host, const std::string& date, const kalvores::TKalvores& rates,
                                kalvores::TNumberFormat format);

enum class TState { Former, FormerCopied, New, OldBackup, Absent, Folder };
// `name` holds the file in `state` (New: the rates of realistic.html); Folder: a folder stands there.
void ExpectFile(const std::string& name, TState state);

// A failure on the real file system: the files before, what is put in the way, then the dialogs
// and the files after the extraction.
struct TFaultCase {
    const char* what;
    const char* page;  // nullptr: no kalvores.tmp
    bool rateFile;     // kalvores.txt there before (kalvores.bak always is)
    std::function<void()> arrange;  // may be empty
    std::vector<TMessage> messages;
    TState rateAfter;
    TState backupAfter;
};
// Runs every case in a fresh folder: the dialogs as listed, the files whole, no temporary file
// left behind, and the window agreeing with the disk.
void RunFaultCases(const std::vector<TFaultCase>& cases);

}  // namespace testing_support
