// The page extraction: the downloaded bank page kalvores.tmp becomes the new rate file
// kalvores.txt, after a backup kalvores.bak; too few rows bring the former file back.
#pragma once

#include <string>

#include "devise.h"
#include "messages.h"
#include "numformat.h"

namespace kalvores {

// What the extraction asks of the main window, besides its dialogs.
class IExtractHost : public IMessages {
public:
    // The user's click on the sort item "Défaut" (does nothing when it is already checked).
    virtual void ClickSortDefault() = 0;
    // Rewrites the title and tables, then refills the selection lists, from the list and date.
    virtual void ShowRates(const TKalvores& rates, const std::string& ratesDate) = 0;
};

// Runs the whole extraction in the current folder and ends with the reload: `ratesDate` and
// `rates` (the window's fields) are filled again from the rate file on disk and shown in the
// default order. Every failure is told through `host`; nothing is raised.
void ExtractRates(std::string& ratesDate, TKalvores& rates, TNumberFormat format, IExtractHost& host);

}  // namespace kalvores
