// The program's DPI awareness on Windows (see dpiawareness.h).
#include "platform/dpiawareness.h"

#include <windows.h>

bool PerMonitorDpiAware() {
    // Looked up, not linked: the calls came with Windows 10 (version 1607).
    using TGetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using TGetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return false;
    const auto getContext =
        reinterpret_cast<TGetContext>(reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto getAwareness = reinterpret_cast<TGetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (getContext == nullptr || getAwareness == nullptr) return false;
    return getAwareness(getContext()) == DPI_AWARENESS_PER_MONITOR_AWARE;
}
