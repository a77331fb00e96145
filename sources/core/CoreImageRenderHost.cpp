#include "core/CoreImageRenderHost.h"

#include "core/Core.h"

bool CoreImageRenderHost::IsHeadsetInUse() const
{
    return m_shared.IsHeadsetInUse();
}

GeometryRenderer* CoreImageRenderHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}
