#include "zvapplication/zvApplication.h"

void zvApplication::DrawAll() {}

void zvApplication::NonGUIDraw(int, bool, bool, bool, bool, float) {}

void zvApplication::DrawGUI(bool, bool) {}

void zvApplication::DrawPostProcessing(bool) {}

void zvApplication::PreDrawGUI() {}

void zvApplication::DrawMonitorOnly() {}

void zvApplication::DrawDebugGUI() {}

void zvApplication::SetFOV(float, float, float, float) {}

TQ::VR::IVRDevicePtr zvApplication::GetVRDevice()
{
    return m_desktopDevice;
}
