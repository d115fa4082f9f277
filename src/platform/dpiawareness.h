// The program's DPI awareness, per platform (dpiawareness_windows.cpp, dpiawareness_posix.cpp).
#pragma once

// Whether the program is drawn at each screen's own density, so that Qt knows every screen's
// scale and tells it when a window goes to a screen of another one. On Windows that is the
// per-monitor awareness that Qt declares at its start (unless the program's manifest declares
// one); elsewhere Qt scales each screen itself.
bool PerMonitorDpiAware();
