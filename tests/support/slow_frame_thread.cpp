// Loaded before libwayland-client (LD_PRELOAD) into a window test under weston: each frame
// callback that Qt's Wayland event thread destroys, after the compositor answered the frame, is
// destroyed 30 ms late. What a loaded machine does now and then, for a few microseconds, then
// comes at each frame: a window hidden in that time has its callback destroyed twice by Qt 6.4,
// and the test aborts in libwayland, unless it hides windows once no frame is out.
#include <dlfcn.h>
#include <pthread.h>

#include <chrono>
#include <cstring>
#include <thread>

struct wl_proxy;

extern "C" void wl_proxy_destroy(wl_proxy* proxy) {
    using TDestroy = void (*)(wl_proxy*);
    using TClass = const char* (*)(wl_proxy*);
    static const auto destroy = reinterpret_cast<TDestroy>(dlsym(RTLD_NEXT, "wl_proxy_destroy"));
    static const auto className = reinterpret_cast<TClass>(dlsym(RTLD_NEXT, "wl_proxy_get_class"));
    char thread[16] = "";
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    // Qt names its event threads "WaylandEventThread" (15 bytes kept); only the frames' own
    // thread dispatches, and destroys, callbacks.
    if (std::strncmp(thread, "WaylandEventThr", 15) == 0 && std::strcmp(className(proxy), "wl_callback") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    destroy(proxy);
}
