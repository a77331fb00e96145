#include "foundation/objloader/ObjLoader.h"
#include "foundation/objloader/ObjMaterialFileSource.h"

#include <fstream>

bool ObjLoader::ReadObjFile(std::vector<ObjShape>& shapes, std::vector<ObjMaterial>& materials, std::string& err,
                            const std::string& fileName, const std::string& mtlBaseFolder, bool triangulate)
{
    shapes.clear();
    std::ifstream file(fileName);
    if (!file.is_open())
    {
        err = "Cannot open file [" + fileName + "]\n";
        return false;
    }
    ObjMaterialFileSource source(mtlBaseFolder);
    return ReadObjStream(shapes, materials, err, file, source, triangulate);
}
