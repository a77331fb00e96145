#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "inworld/DroneCamera.h"
#include "zvapplication/ToolUsageToReporter.h"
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
    // The studio camera films at the desktop view's size.
    if (DroneCamera* drone = m_core ? m_core->GetDroneCamera() : nullptr)
        drone->SetCaptureSize(sizes);
}

void zvApplication::SetVRViewportSize(const TQ::ScreenBufferSizes& sizes)
{
    m_vrViewport = sizes;
}
