#include "core/CoreDisplayViews.h"

#include "core/Core.h"
#include "virtualdisplay/VirtualDisplay.h"

void CoreDisplayViews::SetViewVisible(int view, bool visible)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, visible);
}
