// Elsewhere Qt scales each screen itself (see dpiawareness.h).
#include "platform/dpiawareness.h"

bool PerMonitorDpiAware() { return true; }
