#pragma once

#include "foundation/objloader/ObjMesh.h"

#include <string>

// A named mesh: one group or object of the file.
struct ObjShape
{
    std::string name;
    ObjMesh mesh;
};
