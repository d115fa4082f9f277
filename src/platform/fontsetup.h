// The font set-up that runs beside the start, per platform (fontsetup_posix.cpp,
// fontsetup_windows.cpp).
#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own from the moment it is made, so
// that the start does not wait for it when the first window measures its text: the program makes
// one before its application object, which takes a while to open the display, and waits for it
// before it makes its windows. Where Qt does not find the fonts through fontconfig (Windows), it
// does nothing.
class TFontSetup final {
public:
    TFontSetup();
    ~TFontSetup() { Wait(); }
    TFontSetup(const TFontSetup&) = delete;
    TFontSetup& operator=(const TFontSetup&) = delete;

    void Wait();

private:
    std::thread m_thread;
};
