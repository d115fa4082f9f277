// The number format of the user's regional settings, as the window and kalvores-update read
// the rate file and the amounts by it.
#pragma once

#include "core/numformat.h"

// The separators of the user's regional settings (QLocale::system()), mapped by the core's rules.
kalvores::TNumberFormat SystemNumberFormat();
