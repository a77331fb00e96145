#pragma once

#include "foundation/objloader/ObjMaterial.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Material name to index into the materials list, for one read of an OBJ text.
using ObjMaterialMap = std::map<std::string, int32_t>;

// Where the OBJ reader gets the materials that an "mtllib" statement names.
class ObjMaterialSource
{
public:
    virtual ~ObjMaterialSource() = default;

    // Called once per "mtllib" statement with the library name as written. Appends
    // the library's materials to `materials` and enters each new name with its index
    // into `materialMap` (a name already there keeps its index). Messages go into
    // `err`; returning false fails the whole read.
    virtual bool Read(const std::string& name, std::vector<ObjMaterial>& materials, ObjMaterialMap& materialMap,
                      std::string& err) = 0;
};
