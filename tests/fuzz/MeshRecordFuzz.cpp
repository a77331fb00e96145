// libFuzzer entry point for the stored mesh record as a project's database hands
// it to the mesh loader: any value must decode into a mesh whose arrays match its
// counts and whose indices all name its vertices, or be refused, without reading
// out of bounds or allocating beyond what its blocks can hold.
#include "FuzzSupport.h"

#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "projectfileio/metadata/DBValueCodec.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MeshRecord record;
    try
    {
        ProjectIO::DBValueCodec::Decode(reinterpret_cast<const char*>(data), size, record);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    const bool stop = false;
    SurfaceMesh mesh(std::move(record), "fuzz", &stop);
    if (mesh.IsRecordRefused())
        return 0;
    const size_t vertices = static_cast<size_t>(mesh.GetVertexCount());
    if (mesh.GetVertices().size() != vertices * static_cast<size_t>(mesh.GetFloatsPerVertex()))
        __builtin_trap();
    const size_t indices = static_cast<size_t>(mesh.GetIndexCount());
    if (mesh.GetIndices16().size() + mesh.GetIndices32().size() != indices)
        __builtin_trap();
    for (const uint16_t index : mesh.GetIndices16())
        if (index >= vertices)
            __builtin_trap();
    for (const uint32_t index : mesh.GetIndices32())
        if (index >= vertices)
            __builtin_trap();
    return 0;
}
