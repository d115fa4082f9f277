// The font set-up that runs beside the start, per platform (fontsetup_posix.cpp,
// fontsetup_windows.cpp).
#pragma once

#include <string>
#include <thread>

// Reads the system's font configuration on a thread of its own from the moment it is made, so
// that the start does not wait for it when the first window measures its text: the program makes
// one before its application object, which takes a while to open the display, and waits for it
// before it makes its windows. Where Qt does not find the fonts through fontconfig (Windows), it
// does nothing.
// The height of the capitals, per pixel of cell height (ascent plus descent), of the face that
// the windows' fonts were drawn with where the desktop chooses the default face (fontconfig:
// DejaVu Sans, KDE's Noto Sans, GNOME's Cantarell); 0 where the system's face is that face
// itself (Windows), whose fonts are then sized by their cell height as designed.
double DesignCapPerCell();

class TFontSetup final {
public:
    TFontSetup();
    ~TFontSetup() { Wait(); }
    TFontSetup(const TFontSetup&) = delete;
    TFontSetup& operator=(const TFontSetup&) = delete;

    void Wait();

    // The family that names no face, which the application's font has where no desktop names
    // one (Qt's own default).
    static constexpr const char* kGenericFamily = "Sans Serif";
    // The face that the font configuration gives first for kGenericFamily, found on the set-up's
    // thread (waited for), or empty where Qt does not find the fonts through fontconfig.
    const std::string& GenericFace();

private:
    std::thread m_thread;
    std::string m_genericFace;
};
