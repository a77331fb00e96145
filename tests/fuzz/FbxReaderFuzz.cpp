// libFuzzer entry point for the binary FBX reader: any bytes must give meshes whose
// triangles index their own vertices, or a refusal, without reading out of bounds,
// recursing without end or allocating beyond what the input's arrays account for.
#include "foundation/meshmanager/fbx/FbxReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Fbx::Mesh> meshes;
    std::string error;
    if (!Fbx::ReadScene(std::string(reinterpret_cast<const char*>(data), size), meshes, error))
        return 0;
    for (const Fbx::Mesh& mesh : meshes)
    {
        const size_t vertices = mesh.positions.size() / 3;
        for (const uint32_t index : mesh.indices)
            if (index >= vertices)
                std::abort();
        if (!mesh.texCoords.empty() && mesh.texCoords.size() != 2 * vertices)
            std::abort();
    }
    return 0;
}
