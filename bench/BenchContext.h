#pragma once

#include "platform/glwindow/GLWindow.h"
#include "tqframework/tqfilesystem/ResourceArchive.h"

#include <cstdio>

// Opens a GL window and reads the shaders, render schemes and colour maps from the
// resource archive, as the application does. Says what is missing and answers
// false when either fails.
inline bool OpenBenchContext(TQ::Platform::GLWindow& window)
{
    if (!window.Create(TQ::Platform::GLWindow::Options{}))
    {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return false;
    }
    if (!TQ::AddResourceArchive())
    {
        std::fprintf(stderr, "no resource archive data.tq (build the zv_data_tq target)\n");
        return false;
    }
    return true;
}
