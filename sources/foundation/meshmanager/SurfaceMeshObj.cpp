#include "foundation/meshmanager/SurfaceMesh.h"

#include "foundation/objloader/ObjLoader.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <limits>

namespace
{
// A texture named by a material library, inside the OBJ file's folder: a relative
// path without "..". Empty for any other name.
boost::filesystem::path TexturePath(const boost::filesystem::path& folder, const std::string& name)
{
    const boost::filesystem::path relative(name);
    if (relative.empty() || relative.has_root_path())
        return {};
    for (const auto& part : relative)
        if (part == "..")
            return {};
    return folder / relative;
}
} // namespace

bool SurfaceMesh::LoadOBJ(const std::string& path, ProjectIO::DBAccessor& db)
{
    m_vertexCount = 0;
    m_indexCount = 0;
    m_hasColors = false;
    m_hasTexCoords = false;

    const boost::filesystem::path folder = boost::filesystem::path(path).parent_path();
    std::vector<ObjShape> shapes;
    std::vector<ObjMaterial> materials;
    std::string error;
    // A file read only in part still gives its shapes, but the import reports it.
    const bool read = ObjLoader::ReadObjFile(shapes, materials, error, path,
                                             folder.empty() ? std::string() : folder.string() + "/", true);
    if (!read)
    {
        LogMessage(LogWarning, "Error reading OBJ file: %s ; %s", m_name.c_str(), error.c_str());
        ZVLOG_LOCATION();
    }

    // First pass: the sizes of the whole mesh.
    uint64_t vertices = 0, indices = 0, texCoordFloats = 0;
    for (const ObjShape& shape : shapes)
    {
        vertices += shape.mesh.positions.size() / 3;
        indices += shape.mesh.indices.size();
        texCoordFloats += shape.mesh.texcoords.size();
    }
    if (vertices > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        indices > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    {
        LogMessage(LogWarning, "Error reading OBJ file: %s ; the mesh is too large", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    m_hasTexCoords = vertices > 0 && texCoordFloats == 2 * vertices;
    if (m_hasTexCoords)
        LogMessage(LogInfo, "Texture mapping found.");
    LogMessage(LogInfo, "Has %d materials.", static_cast<int>(materials.size()));
    if (shapes.empty())
    {
        LogMessage(LogWarning, "No mesh in OBJ file: %s", m_name.c_str());
        return false;
    }

    const size_t n = static_cast<size_t>(vertices);
    std::vector<float> positions;
    positions.reserve(3 * n);
    std::vector<uint8_t> colors(3 * n, 255);
    std::vector<float> texCoords;
    if (m_hasTexCoords)
        texCoords.reserve(2 * n);
    std::vector<uint8_t> materialOfVertex(materials.size() > 1 ? n : 0, 0);
    std::vector<uint32_t> allIndices;
    allIndices.reserve(static_cast<size_t>(indices));

    // Second pass: every shape after the ones before it.
    for (const ObjShape& shape : shapes)
    {
        const ObjMesh& mesh = shape.mesh;
        const size_t base = positions.size() / 3;
        const size_t shapeVertices = mesh.positions.size() / 3;
        for (size_t i = 0; i < mesh.indices.size(); ++i)
        {
            const uint32_t index = mesh.indices[i];
            allIndices.push_back(static_cast<uint32_t>(base + index));
            // Each vertex takes the material of the last triangle that uses it.
            const size_t face = i / 3;
            if (!materialOfVertex.empty() && face < mesh.face_materials.size())
                materialOfVertex[base + index] = static_cast<uint8_t>(mesh.face_materials[face] & 0xFF);
        }
        positions.insert(positions.end(), mesh.positions.begin(), mesh.positions.begin() + 3 * shapeVertices);
        if (!mesh.colors.empty() && mesh.colors.size() == mesh.positions.size())
        {
            m_hasColors = true;
            std::copy(mesh.colors.begin(), mesh.colors.end(), colors.begin() + static_cast<std::ptrdiff_t>(3 * base));
        }
        if (m_hasTexCoords)
        {
            // Coordinates given per vertex; a shape with fewer keeps (0, 0) for the rest.
            const size_t floats = std::min(mesh.texcoords.size(), 2 * shapeVertices);
            texCoords.insert(texCoords.end(), mesh.texcoords.begin(),
                             mesh.texcoords.begin() + static_cast<std::ptrdiff_t>(floats));
            texCoords.resize(2 * (base + shapeVertices), 0.0f);
        }
    }

    shapes.clear();

    m_vertexCount = static_cast<int32_t>(n);
    if (!SetIndices(std::move(allIndices)))
    {
        LogMessage(LogWarning, "Error reading OBJ file: %s ; a triangle names a vertex that is not there",
                   m_name.c_str());
        ZVLOG_LOCATION();
        m_vertexCount = 0;
        return false;
    }
    const bool stored = BuildAndStore(db, positions, colors, texCoords, materialOfVertex);
    FreeCpuData();
    if (!stored || materials.empty())
        return stored && read;

    // One image entry per material, in material order, so that the material number
    // of a vertex is the slice of its image; a material without a usable image
    // keeps an empty entry.
    std::vector<std::string> images;
    for (const ObjMaterial& material : materials)
    {
        std::string image;
        if (!material.diffuse_map.empty())
        {
            const boost::filesystem::path texture = TexturePath(folder, material.diffuse_map);
            boost::system::error_code ignored;
            if (!texture.empty() && boost::filesystem::is_regular_file(texture, ignored))
            {
                LogMessage(LogInfo, "Image file %s found", material.diffuse_map.c_str());
                image = texture.string();
            }
        }
        images.push_back(image);
    }
    LoadTextureImages(images, db);
    return read;
}
