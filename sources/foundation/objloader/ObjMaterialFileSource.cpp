#include "foundation/objloader/ObjMaterialFileSource.h"
#include "foundation/objloader/ObjLoader.h"

#include <filesystem>
#include <fstream>
#include <system_error>

bool ObjMaterialFileSource::Read(const std::string& name, std::vector<ObjMaterial>& materials,
                                 ObjMaterialMap& materialMap, std::string& err)
{
    // Joined as text: the library name may carry folders of its own.
    const std::string path = base_folder.empty() ? name : base_folder + name;
    // Only a regular file is a library: a device or pipe named by a model could
    // keep the read waiting or growing without end.
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error))
        file.open(path);
    const bool opened = file.is_open();
    // A library that did not open reads as empty text: one default material.
    ObjLoader::ReadMtlStream(materialMap, materials, file);
    if (!opened)
        err += "WARN: Material file [ " + path + " ] not found. Created a default material.";
    else if (file.bad())
        err += "WARN: Material file [ " + path + " ] could not be read to its end.";
    return true;
}
