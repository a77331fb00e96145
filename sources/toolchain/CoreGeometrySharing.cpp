#include "toolchain/CoreGeometrySharing.h"

#include "core/Core.h"
#include "usergeometrysync/UserGeometrySync.h"

void CoreGeometrySharing::SharePoints(const GeometryRenderer& renderer)
{
    if (UserGeometrySync* sync = m_core.GetUserGeometrySync())
        sync->SharePoints(renderer);
}

void CoreGeometrySharing::ShareLines(const GeometryRenderer& renderer)
{
    if (UserGeometrySync* sync = m_core.GetUserGeometrySync())
        sync->ShareLines(renderer);
}

void CoreGeometrySharing::ShareSpheres(const GeometryRenderer& renderer)
{
    if (UserGeometrySync* sync = m_core.GetUserGeometrySync())
        sync->ShareSpheres(renderer);
}

void CoreGeometrySharing::ShareCylinders(const GeometryRenderer& renderer)
{
    if (UserGeometrySync* sync = m_core.GetUserGeometrySync())
        sync->ShareCylinders(renderer);
}
