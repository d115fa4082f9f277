// The font set-up where Qt finds the fonts through fontconfig (see fontsetup.h).
#include "platform/fontsetup.h"

#include <dlfcn.h>

#include <cctype>
#include <string>
#include <type_traits>

namespace {

// fontconfig's calls that the set-up makes, looked up in the library that Qt has loaded.
struct TFontconfig {
    using TPattern = void;
    using TChar = unsigned char;
    struct TFontSet {
        int nfont;
        int sfont;
        TPattern** fonts;
    };
    static constexpr int kMatchPattern = 0;  // FcMatchPattern
    static constexpr int kResultMatch = 0;   // FcResultMatch
    static constexpr int kSlantRoman = 0;    // FC_SLANT_ROMAN

    int (*init)() = nullptr;
    TPattern* (*patternCreate)() = nullptr;
    void (*patternDestroy)(TPattern*) = nullptr;
    int (*addString)(TPattern*, const char*, const TChar*) = nullptr;
    int (*addInteger)(TPattern*, const char*, int) = nullptr;
    int (*getString)(const TPattern*, const char*, int, TChar**) = nullptr;
    int (*configSubstitute)(void*, TPattern*, int) = nullptr;
    void (*defaultSubstitute)(TPattern*) = nullptr;
    TFontSet* (*fontSort)(void*, TPattern*, int, void**, int*) = nullptr;
    void (*fontSetDestroy)(TFontSet*) = nullptr;

    explicit TFontconfig(void* library) {
        const auto find = [library](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            return call != nullptr;
        };
        m_complete = find(init, "FcInit") && find(patternCreate, "FcPatternCreate") &&
                     find(patternDestroy, "FcPatternDestroy") && find(addString, "FcPatternAddString") &&
                     find(addInteger, "FcPatternAddInteger") && find(getString, "FcPatternGetString") &&
                     find(configSubstitute, "FcConfigSubstitute") && find(defaultSubstitute, "FcDefaultSubstitute") &&
                     find(fontSort, "FcFontSort") && find(fontSetDestroy, "FcFontSetDestroy");
    }
    bool Complete() const { return m_complete; }

private:
    bool m_complete = false;
};

std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The first face of the list that Qt asks fontconfig for when a font names a family that no face
// has (its fallbacks for the family, in roman, for text of no particular script, in the
// system's language): the face that Qt then draws that font with.
std::string FirstFallback(const TFontconfig& fc, const char* family) {
    TFontconfig::TPattern* pattern = fc.patternCreate();
    if (pattern == nullptr) return {};
    fc.addString(pattern, "family", reinterpret_cast<const TFontconfig::TChar*>(family));
    fc.addInteger(pattern, "slant", TFontconfig::kSlantRoman);
    if (TFontconfig::TPattern* defaults = fc.patternCreate()) {
        fc.defaultSubstitute(defaults);
        TFontconfig::TChar* language = nullptr;
        if (fc.getString(defaults, "lang", 0, &language) == TFontconfig::kResultMatch) {
            fc.addString(pattern, "lang", language);
        }
        fc.patternDestroy(defaults);
    }
    fc.configSubstitute(nullptr, pattern, TFontconfig::kMatchPattern);
    fc.defaultSubstitute(pattern);
    int result = TFontconfig::kResultMatch;
    TFontconfig::TFontSet* sorted = fc.fontSort(nullptr, pattern, 0, nullptr, &result);
    fc.patternDestroy(pattern);
    std::string first;
    if (sorted == nullptr) return first;
    const std::string requested = Folded(family);
    for (int i = 0; i < sorted->nfont && first.empty(); ++i) {
        TFontconfig::TChar* name = nullptr;
        if (fc.getString(sorted->fonts[i], "family", 0, &name) != TFontconfig::kResultMatch) continue;
        const std::string candidate(reinterpret_cast<const char*>(name));
        if (Folded(candidate) != requested) first = candidate;
    }
    fc.fontSetDestroy(sorted);
    return first;
}

}  // namespace

TFontSetup::TFontSetup() {
    // fontconfig comes loaded with Qt's libraries where Qt uses it: looked up there, not linked.
    // Its first call reads the configuration and the font caches, once per process, and may come
    // from any thread; Qt's own first call then finds it done.
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    const TFontconfig fc(library);
    if (!fc.Complete()) {
        dlclose(library);
        return;
    }
    m_thread = std::thread([fc, library, this] {
        fc.init();
        m_genericFace = FirstFallback(fc, kGenericFamily);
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

const std::string& TFontSetup::GenericFace() {
    Wait();
    return m_genericFace;
}
