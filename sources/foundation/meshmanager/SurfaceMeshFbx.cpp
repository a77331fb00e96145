#include "foundation/meshmanager/fbx/FbxReader.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>

namespace
{
// At most this many materials of one mesh are taken.
constexpr size_t kMaterialsPerMesh = 4;
constexpr size_t kMaxTextureName = 1023;

// A folder only this user can enter, removed with everything in it at the end.
class PrivateFolder
{
public:
    PrivateFolder()
    {
        std::string pattern = (boost::filesystem::temp_directory_path() / "zovista-fbx-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateFolder()
    {
        boost::system::error_code ignored;
        if (!m_path.empty())
            boost::filesystem::remove_all(m_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const boost::filesystem::path& Path() const { return m_path; }

private:
    boost::filesystem::path m_path;
};

// The texture's own name as the file gives it: the relative name, else the full
// one, without any folder.
std::string TextureName(const Fbx::Texture& texture)
{
    std::string name = texture.relativeFileName.empty() ? texture.fileName : texture.relativeFileName;
    name.resize(std::min(name.size(), kMaxTextureName));
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The extension that picks the image reader, lower case and of letters and digits
// only; the file's own name is never used on disk.
std::string SafeExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return {};
    std::string extension;
    for (size_t i = dot + 1; i < name.size() && extension.size() < 8; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c))
            break;
        extension += char(std::tolower(c));
    }
    return extension.empty() ? std::string() : "." + extension;
}
} // namespace

bool SurfaceMesh::LoadFBX(const std::string& path, ProjectIO::DBAccessor& db)
{
    m_vertexCount = 0;
    m_indexCount = 0;
    m_hasColors = false;
    m_hasTexCoords = false;

    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.GetFile() || !file.Valid())
    {
        LogMessage(LogWarning, "Error reading FBX file: %s ; the file cannot be opened", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    std::string bytes = file.ReadAll();
    file.Close();
    std::vector<Fbx::Mesh> meshes;
    std::string error;
    if (!Fbx::ReadScene(bytes, meshes, error) || meshes.empty())
    {
        LogMessage(LogWarning, "Error reading FBX file: %s ; %s", m_name.c_str(),
                   error.empty() ? "no mesh" : error.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    bytes.clear();

    // First pass: sizes, and whether every mesh has texture coordinates.
    uint64_t vertices = 0, indices = 0, texCoordVertices = 0;
    for (const Fbx::Mesh& mesh : meshes)
    {
        vertices += mesh.positions.size() / 3;
        indices += mesh.indices.size();
        if (!mesh.texCoords.empty())
            texCoordVertices += mesh.positions.size() / 3;
    }
    if (vertices > uint64_t(std::numeric_limits<int32_t>::max()) ||
        indices > uint64_t(std::numeric_limits<int32_t>::max()))
    {
        LogMessage(LogWarning, "Error reading FBX file: %s ; the mesh is too large", m_name.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    m_hasTexCoords = vertices > 0 && texCoordVertices == vertices;
    if (m_hasTexCoords)
        LogMessage(LogInfo, "Mesh materials found.");

    const size_t n = size_t(vertices);
    std::vector<float> positions;
    positions.reserve(3 * n);
    std::vector<float> texCoords;
    std::vector<uint8_t> materials(m_hasTexCoords ? n : 0, 0);
    std::vector<uint32_t> allIndices;
    allIndices.reserve(size_t(indices));
    std::vector<std::string> extracted;
    size_t materialsLookedAt = 0;
    PrivateFolder folder;

    // Second pass: every mesh after the ones before it.
    int material = 0;
    const bool withMaterials = m_hasTexCoords;
    bool texturesUsable = withMaterials;
    for (size_t meshIndex = 0; meshIndex < meshes.size(); ++meshIndex)
    {
        const Fbx::Mesh& mesh = meshes[meshIndex];
        const size_t base = positions.size() / 3;
        const size_t meshVertices = mesh.positions.size() / 3;
        for (const uint32_t index : mesh.indices)
            allIndices.push_back(uint32_t(base + index));
        positions.insert(positions.end(), mesh.positions.begin(), mesh.positions.end());
        if (withMaterials)
            texCoords.insert(texCoords.end(), mesh.texCoords.begin(), mesh.texCoords.end());
        if (!texturesUsable)
            continue;
        for (size_t k = 0; k < std::min(mesh.materials.size(), kMaterialsPerMesh); ++k)
        {
            std::fill(materials.begin() + std::ptrdiff_t(base), materials.begin() + std::ptrdiff_t(base + meshVertices),
                      uint8_t(material & 0xFF));
            ++material;
            ++materialsLookedAt;
            const Fbx::Material& entry = mesh.materials[k];
            if (!entry.hasDiffuseTexture)
            {
                LogMessage(LogInfo, "Texture image not embedded; Importing without textures.");
                texturesUsable = false;
                break;
            }
            if (entry.diffuse.content.size() < 4)
            {
                LogMessage(LogInfo, "Texture image corrupted (%d, %d); Importing without textures.", int(meshIndex),
                           int(k));
                texturesUsable = false;
                break;
            }
            const std::string name = TextureName(entry.diffuse);
            const boost::filesystem::path target =
                folder.Path().empty() ? boost::filesystem::path()
                                      : folder.Path() / ("texture" + std::to_string(material) + SafeExtension(name));
            std::ofstream out;
            if (!target.empty())
                out.open(target.string(), std::ios::binary | std::ios::trunc);
            if (out)
                out.write(entry.diffuse.content.data() + 4, std::streamsize(entry.diffuse.content.size() - 4));
            if (!out)
            {
                LogMessage(LogInfo, "Failed to extract texture image %s : %d; Importing without textures.",
                           name.c_str(), material);
                texturesUsable = false;
                break;
            }
            out.close();
            extracted.push_back(target.string());
            LogMessage(LogInfo, "Texture image %d extracted to %s", material, name.c_str());
        }
    }
    meshes.clear();
    // Without a usable texture the coordinates are dropped, as without any.
    if (!texturesUsable)
    {
        m_hasTexCoords = false;
        texCoords.clear();
        materials.clear();
    }

    m_vertexCount = int32_t(n);
    if (!SetIndices(std::move(allIndices)))
    {
        LogMessage(LogWarning, "Error reading FBX file: %s ; a triangle names a vertex that is not there",
                   m_name.c_str());
        ZVLOG_LOCATION();
        m_vertexCount = 0;
        return false;
    }
    std::vector<uint8_t> noColors;
    const bool stored = BuildAndStore(db, positions, noColors, texCoords, materials);
    FreeCpuData();
    if (stored && texturesUsable && !extracted.empty() && extracted.size() == materialsLookedAt)
        LoadTextureImages(extracted, db);
    return stored;
}
