// What a Wayland compositor tells a client of its screens and of the room it gives a new window,
// per platform (compositor_posix.cpp, compositor_windows.cpp).
#pragma once

#include <string>
#include <vector>

struct TCompositorOutput {
    std::string name;           // the output's name, as Qt names the screen (empty if not told)
    int x = 0, y = 0;           // its place in the compositor's space
    int width = 0, height = 0;  // its current mode, in device pixels, turned as shown
    int scale = 1;              // the whole scale it asks clients to draw at
};

struct TCompositorRoom {
    std::vector<TCompositorOutput> outputs;
    // The largest size the compositor suggests for a new window's frame (xdg-shell's bounds, told
    // from version 4 on; KWin tells them only for a window not maximised), or 0 x 0 where it
    // tells none.
    int boundsWidth = 0, boundsHeight = 0;
    // The size it gives such a window maximised, or 0 x 0 where it tells none.
    int maximisedWidth = 0, maximisedHeight = 0;
    // The compositor draws the frame of such a window itself (xdg-decoration, asked for as Qt
    // asks for it: KWin): the bounds and the maximised size are then those of the window's
    // inside, the frame already off.
    bool drawsFrames = false;
};

// Asks the compositor that the environment names (WAYLAND_DISPLAY) on a short connection of its
// own, with a window that is never shown. Nothing where there is none or on another platform.
TCompositorRoom AskCompositor();
