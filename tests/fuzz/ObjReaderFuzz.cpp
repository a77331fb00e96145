// libFuzzer entry point for the OBJ and MTL reader: any text must be read or
// refused without reading out of bounds, looping or allocating beyond what the
// text's own lines account for. Every material library a text names is the same
// text read as MTL.
#include "FuzzSupport.h"

#include "foundation/objloader/ObjLoader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class SameTextSource : public ObjMaterialSource
{
public:
    explicit SameTextSource(const std::string& text) : m_text(text) {}

    bool Read(const std::string&, std::vector<ObjMaterial>& materials, ObjMaterialMap& materialMap,
              std::string&) override
    {
        // A text naming itself many times would grow the list without end otherwise.
        if (++m_reads > 4)
            return false;
        std::istringstream stream(m_text);
        ObjLoader::ReadMtlStream(materialMap, materials, stream);
        return true;
    }

private:
    const std::string& m_text;
    int m_reads = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool triangulate : {true, false})
    {
        std::istringstream stream(text);
        SameTextSource source(text);
        std::vector<ObjShape> shapes;
        std::vector<ObjMaterial> materials;
        std::string err;
        ObjLoader::ReadObjStream(shapes, materials, err, stream, source, triangulate);
        // Every index a shape holds names one of its own vertices.
        for (const ObjShape& shape : shapes)
            for (const uint32_t index : shape.mesh.indices)
                if (size_t(index) * 3 + 2 >= shape.mesh.positions.size())
                    __builtin_trap();
    }
    return 0;
}
