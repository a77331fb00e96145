#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "zvapplication/ToolchainNeighbours.h"

zvApplication::zvApplication() {}

zvApplication::~zvApplication()
{
    // The owner has normally freed the application already; only a second explicit
    // Free is worth a warning.
    if (m_core)
        Free();
}

void zvApplication::InjectHWND(void* hwnd)
{
    m_hwnd = hwnd;
    if (m_core)
        m_core->InjectHWND(hwnd);
}

void zvApplication::SetScreenViewportSize(const TQ::ScreenBufferSizes& sizes)
{
    m_screenViewport = sizes;
}

void zvApplication::SetVRViewportSize(const TQ::ScreenBufferSizes& sizes)
{
    m_vrViewport = sizes;
}
