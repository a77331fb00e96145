#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/SurfaceMesh.h"
#include "tqframework/logging/Logging.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <exception>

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
    const bool obj = extension == ".obj";
    const bool ng = extension == ".ng";
    if (extension == ".fbx" || extension == ".glb" || extension == ".stp" || extension == ".step")
    {
        LogMessage(LogError, "Mesh import of %s files is not supported: %s", extension.c_str(), path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    // Files of any other kind are passed over.
    if (!obj && !ng)
        return true;

    SurfaceMesh mesh(0, path.filename().string(), 0);
    return obj ? mesh.LoadOBJ(path.string(), m_database) : mesh.LoadNgMesh(path.string(), m_database);
}
