// The font set-up on Windows, where Qt does not find the fonts through fontconfig: nothing.
#include "platform/fontsetup.h"

TFontSetup::TFontSetup() = default;

double DesignCapPerCell() { return 0; }

void TFontSetup::Wait() {
    if (m_thread.joinable()) m_thread.join();
}

const std::string& TFontSetup::GenericFace() { return m_genericFace; }
