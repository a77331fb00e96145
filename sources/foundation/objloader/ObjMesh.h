#pragma once

#include "foundation/objloader/ObjTag.h"

#include <cstdint>
#include <vector>

// The geometry of one shape; vertices are numbered from 0 within the shape.
struct ObjMesh
{
    std::vector<float> positions; // x y z per vertex
    // R G B per vertex; only when every vertex line of the file carried a colour.
    std::vector<uint8_t> colors;
    // x y z per vertex whose corner named a usable normal (not aligned with
    // positions when only some corners name one).
    std::vector<float> normals;
    // u v per vertex whenever the file has texture coordinates; (0, 0) for a corner
    // that names none.
    std::vector<float> texcoords;
    std::vector<uint32_t> indices;       // the corners of all faces in order
    std::vector<uint8_t> face_sizes;     // corners per face (3 when triangulated)
    std::vector<int32_t> face_materials; // index into the materials list, -1 for none
    std::vector<ObjTag> tags;
};
