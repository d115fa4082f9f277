// The number format of the user's regional settings (see systemformat.h).
#include "systemformat.h"

#include <QLocale>

kalvores::TNumberFormat SystemNumberFormat() {
    const QLocale locale = QLocale::system();
    return kalvores::FormatFromSettings(locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString());
}
