// What the Wayland compositor tells (see compositor.h): the outputs' modes and scales, and for
// new toplevel windows, never given a buffer, the bounds of one and the size of one maximised.
#include "platform/compositor.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "xdg-decoration-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Learns the screens and window room from a Wayland compositor through listener callbacks that
// fill one session, and these run only while AskCompositor waits in a roundtrip. The first
// roundtrip announces the globals, which are bound as they come; the second brings what the bound
// outputs tell of themselves. The modes are then turned into shown sizes, and a toplevel without a
// buffer draws out the bounds and the maximised size. The session lives on the stack of
// AskCompositor, so the connection is closed before it goes.
struct TOutput {
    wl_output* proxy = nullptr;
    TCompositorOutput info;
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
    int modeWidth = 0, modeHeight = 0;
};

struct TSession {
    wl_compositor* compositor = nullptr;
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    std::vector<std::unique_ptr<TOutput>> outputs;
    TCompositorRoom room;
    bool configured = false;
    bool maximised = false;  // the window being asked about is asked for maximised
};

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t transform) {
    auto* output = static_cast<TOutput*>(data);
    output->info.x = x;
    output->info.y = y;
    // Kept apart rather than applied here: the mode comes in an event of its own, so the sides are
    // swapped only once both are known.
    output->transform = transform;
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* output = static_cast<TOutput*>(data);
    // A compositor may list several modes; those not marked current are passed over, and the size
    // stays 0 x 0 if none is.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    output->modeWidth = width;
    output->modeHeight = height;
}

// Nothing to do, since the roundtrip already waits for the whole batch. The entry must still
// exist: libwayland aborts on an event whose listener function is null.
void OutputDone(void*, wl_output*) {}

void OutputScale(void* data, wl_output*, int32_t factor) { static_cast<TOutput*>(data)->info.scale = factor; }

void OutputName(void* data, wl_output*, const char* name) { static_cast<TOutput*>(data)->info.name = name; }

void OutputDescription(void*, wl_output*, const char*) {}

// The order is that of the protocol's events. It reaches as far as version 4, the highest that
// RegistryGlobal binds.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                            OutputScale,    OutputName,  OutputDescription};

// A client that leaves pings unanswered may be taken for hung.
void ShellPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener = {ShellPing};

void RegistryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* session = static_cast<TSession*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && session->compositor == nullptr) {
        session->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && session->shell == nullptr) {
        // Version 4 brings the bounds.
        session->shell = static_cast<xdg_wm_base*>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min<uint32_t>(version, 4)));
        xdg_wm_base_add_listener(session->shell, &kShellListener, session);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
               session->decorations == nullptr) {
        session->decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<TOutput>();
        // Version 4 brings the name; 2 the scale.
        output->proxy = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 4)));
        wl_output_add_listener(output->proxy, &kOutputListener, output.get());
        session->outputs.push_back(std::move(output));
    }
}

void RegistryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

// This event closes a configure sequence, so the toplevel's sizes have been stored by the time the
// flag is set.
void SurfaceConfigure(void* data, xdg_surface*, uint32_t) { static_cast<TSession*>(data)->configured = true; }
const xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* session = static_cast<TSession*>(data);
    if (!session->maximised) return;  // the size of a window not maximised tells nothing of the room
    session->room.maximisedWidth = std::max(0, width);
    session->room.maximisedHeight = std::max(0, height);
}
void ToplevelClose(void*, xdg_toplevel*) {}
void ToplevelBounds(void* data, xdg_toplevel*, int32_t width, int32_t height) {
    auto* session = static_cast<TSession*>(data);
    // As told for the window not maximised, if told.
    if (session->room.boundsWidth > 0 && session->room.boundsHeight > 0) return;
    session->room.boundsWidth = std::max(0, width);
    session->room.boundsHeight = std::max(0, height);
}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
    static_cast<TSession*>(data)->room.drawsFrames = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

// A window, asked for maximised or not, committed without a buffer: the compositor answers with
// its first configure (the bounds before it), and nothing is ever shown.
void AskToplevel(wl_display* display, TSession& session, bool maximised) {
    session.configured = false;
    session.maximised = maximised;
    wl_surface* surface = wl_compositor_create_surface(session.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(session.shell, surface);
    xdg_surface_add_listener(shellSurface, &kSurfaceListener, &session);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, &session);
    // Framed by the compositor where it offers to, as Qt's own windows ask: KWin then tells the
    // room less its frame.
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    if (session.decorations != nullptr) {
        decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(session.decorations, toplevel);
        zxdg_toplevel_decoration_v1_add_listener(decoration, &kDecorationListener, &session);
        zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    if (maximised) xdg_toplevel_set_maximized(toplevel);
    wl_surface_commit(surface);
    for (int round = 0; round < 4 && !session.configured; ++round) {
        if (wl_display_roundtrip(display) < 0) break;
    }
    if (maximised && !session.configured) session.room.maximisedWidth = session.room.maximisedHeight = 0;
    if (decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
}

}  // namespace

TCompositorRoom AskCompositor() {
    if (std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("WAYLAND_SOCKET") == nullptr) return {};
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return {};
    TSession session;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &session);
    // The globals, then what each output tells on binding.
    if (wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0) {
        for (const auto& output : session.outputs) {
            TCompositorOutput info = output->info;
            const bool turned = (output->transform & 1) != 0;  // 90 or 270 degrees, flipped or not
            info.width = turned ? output->modeHeight : output->modeWidth;
            info.height = turned ? output->modeWidth : output->modeHeight;
            session.room.outputs.push_back(info);
        }
        if (session.compositor != nullptr && session.shell != nullptr) {
            // The bounds first, for a window as it opens: KWin tells none for one asked for
            // maximised. Then the maximised size, which weston (no bounds before version 4 of
            // xdg-shell) tells.
            AskToplevel(display, session, false);
            AskToplevel(display, session, true);
        }
    }
    for (const auto& output : session.outputs) {
        if (wl_output_get_version(output->proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output->proxy);
        } else {
            wl_output_destroy(output->proxy);
        }
    }
    if (session.decorations != nullptr) zxdg_decoration_manager_v1_destroy(session.decorations);
    if (session.shell != nullptr) xdg_wm_base_destroy(session.shell);
    if (session.compositor != nullptr) wl_compositor_destroy(session.compositor);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return session.room;
}
