#pragma once

#include <cstdint>

// One corner of a face: zero-based indices into the file's vertex data.
struct ObjVertexIndex
{
    int32_t v_idx = 0;
    int32_t vt_idx = -1; // -1: the corner names no texture coordinate
    int32_t vn_idx = -1; // -1: the corner names no normal
};
