// Windows has no Wayland compositor (see compositor.h).
#include "platform/compositor.h"

TCompositorRoom AskCompositor() { return {}; }
