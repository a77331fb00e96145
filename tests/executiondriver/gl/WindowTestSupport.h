#pragma once

#include <dlfcn.h>

// Declared here rather than through Xlib's header, whose macros clash with names in
// headers included after this one.
extern "C" struct _XDisplay* XOpenDisplay(const char* name);

namespace ZvTest
{
// What tests that open and close driver windows one after another need of the
// test display: it stays up between drivers, and the software GL driver stays
// loaded.
inline bool KeepDisplayAndGLDriver()
{
    // Each driver ends its window-system connection; a display server resets when
    // its last client leaves and refuses connections meanwhile. One connection of
    // the test's own keeps it up between drivers.
    static _XDisplay* s_keepAlive = XOpenDisplay(nullptr);
    // The software GL driver keeps state of a framebuffer blit for the life of the
    // library; unloaded with each driver's last window, that state would count as
    // leaked. Kept loaded, it stays reachable.
    static void* s_keepGLDriver =
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    (void)s_keepGLDriver;
    return s_keepAlive != nullptr;
}
} // namespace ZvTest
