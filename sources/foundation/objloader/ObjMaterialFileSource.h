#pragma once

#include "foundation/objloader/ObjMaterialSource.h"

#include <string>
#include <utility>

// Reads material libraries from disk. A library that does not open still gives one
// material with default values, and a warning.
class ObjMaterialFileSource : public ObjMaterialSource
{
public:
    ObjMaterialFileSource() = default;
    explicit ObjMaterialFileSource(std::string baseFolder) : base_folder(std::move(baseFolder)) {}

    // Reads base_folder + name. Never fails; problems are warnings in `err`.
    bool Read(const std::string& name, std::vector<ObjMaterial>& materials, ObjMaterialMap& materialMap,
              std::string& err) override;

    // Put in front of every library name as it stands: no separator is added.
    std::string base_folder;
};
