#pragma once

#include "geometryrenderer/ILineSharer.h"

// Shows geometry that a renderer draws to the other users of a session: lines,
// cylinders and spheres. Each call comes with the renderer's pending vertices, just
// before they are committed as that kind of primitive.
class IGeometrySharer : public ILineSharer
{
public:
    virtual void ShareCylinders(const GeometryRenderer& renderer) = 0;
    virtual void ShareSpheres(const GeometryRenderer& renderer) = 0;
};
