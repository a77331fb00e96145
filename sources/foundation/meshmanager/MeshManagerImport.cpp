#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/SurfaceMesh.h"
#include "tqframework/logging/Logging.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <exception>
#include <map>

bool MeshManager::ImportMeshFile(std::vector<boost::filesystem::path> paths)
{
    SetIOName("");
    m_ioPercent = 0.0f;
    m_ioTotal = static_cast<int32_t>(paths.size());
    m_ioDone = 0;

    bool imported = true;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (TakeCancel())
        {
            m_ioPercent = 100.0f;
            return false;
        }
        SetIOName(paths[i].filename().string());
        ++m_ioDone;
        LogMessage(LogInfo, "%s", paths[i].string().c_str());
        try
        {
            imported = ImportOne(paths[i]) && imported;
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "Mesh import of %s failed: %s", paths[i].string().c_str(), error.what());
            ZVLOG_LOCATION();
            imported = false;
        }
        m_ioPercent = static_cast<float>(i + 1) / static_cast<float>(paths.size()) * 100.0f;
    }
    // Also an empty list ends at 100, so that a caller that polls sees the end.
    m_ioPercent = 100.0f;
    return imported;
}

bool MeshManager::ImportOne(const boost::filesystem::path& path)
{
    std::string extension = path.extension().string();
    boost::algorithm::to_lower(extension);
    using Loader = bool (SurfaceMesh::*)(const std::string&, ProjectIO::DBAccessor&);
    static const std::map<std::string, Loader> kLoaders{
        {".obj", &SurfaceMesh::LoadOBJ},  {".fbx", &SurfaceMesh::LoadFBX},   {".glb", &SurfaceMesh::LoadGLTF},
        {".stp", &SurfaceMesh::LoadSTEP}, {".step", &SurfaceMesh::LoadSTEP}, {".ng", &SurfaceMesh::LoadNgMesh},
    };
    const auto loader = kLoaders.find(extension);
    // Files of any other kind (".gltf" among them) are passed over, with a word so
    // that a host sees why nothing came of them.
    if (loader == kLoaders.end())
    {
        LogMessage(LogWarning, "Mesh import skips %s: the extension \"%s\" is not a mesh format that is read",
                   path.string().c_str(), path.extension().string().c_str());
        ZVLOG_LOCATION();
        return true;
    }

    SurfaceMesh mesh(0, path.filename().string(), 0);
    return (mesh.*(loader->second))(path.string(), m_database);
}
