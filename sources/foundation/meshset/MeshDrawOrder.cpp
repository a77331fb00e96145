#include "foundation/meshset/MeshDrawOrder.h"

#include "foundation/meshmanager/SurfaceMesh.h"

bool MeshDrawOrder::operator()(const SurfaceMesh& a, const SurfaceMesh& b) const
{
    const bool aOpaque = a.GetOpacity() == 1.0f;
    const bool bOpaque = b.GetOpacity() == 1.0f;
    if (aOpaque != bOpaque)
        return aOpaque;
    if (aOpaque)
        return a.GetDistanceToCentreSq() > b.GetDistanceToCentreSq();
    return a.GetDistanceToBoxSq() > b.GetDistanceToBoxSq();
}
