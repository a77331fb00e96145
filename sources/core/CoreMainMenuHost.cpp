#include "core/CoreMainMenuHost.h"

#include "core/Core.h"

VolumeLibrary* CoreMainMenuHost::GetVolumeLibrary()
{
    return m_core.GetVolumeLibrary();
}
