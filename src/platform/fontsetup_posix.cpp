// The font set-up where Qt finds the fonts through fontconfig (see fontsetup.h).
#include "platform/fontsetup.h"

#include <dlfcn.h>

TFontSetup::TFontSetup() {
    // fontconfig comes loaded with Qt's libraries where Qt uses it: looked up there, not linked.
    // Its first call reads the configuration and the font caches, once per process, and may come
    // from any thread; Qt's own first call then finds it done.
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    using TInit = int (*)();
    const auto init = reinterpret_cast<TInit>(dlsym(library, "FcInit"));
    if (init == nullptr) {
        dlclose(library);
        return;
    }
    m_thread = std::thread([init, library] {
        init();
        dlclose(library);
    });
}

double DesignCapPerCell() {
    // DejaVu Sans (fonts-dejavu-core), regular and bold alike, in its units: capitals 1493,
    // ascent 1901, descent 483.
    return 1493.0 / (1901.0 + 483.0);
}

void TFontSetup::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
