#pragma once

#include "tqframework/tqscene/Mesh.h"

#include <memory>

// The unit square (-1..1 in x and y) with texture coordinates 0..1, top row at
// v = 0. GUI elements place it with their local 2-D transform.
class GUIQuadMesh : public TQ::Mesh
{
public:
    // One mesh shared by every element while any holds it; needs a GL context.
    static std::shared_ptr<TQ::Mesh> Create();
};
