#include "projectfileio/ProjectMeta.h"

#include "tqframework/tqassert.h"

bool ProjectMeta::DeleteExperiment(const std::string& experiment)
{
    return m_dbAccessor.DeleteExperiment(experiment);
}

void ProjectMeta::AddExperiment(const std::string& experiment)
{
    m_dbAccessor.AddExperiment(experiment);
}

void ProjectMeta::SetExperiment(const std::string& experiment)
{
    m_dbAccessor.SetExperiment(experiment);
}

bool ProjectMeta::CopyAnnotations(const std::string& keyPrefix, const std::string& from, const std::string& to)
{
    return m_dbAccessor.CopyKeys(keyPrefix, from, to);
}

bool ProjectMeta::CopyExperiment(const std::string& from, const std::string& to)
{
    if (!ProjectIO::DBAccessor::IsValidExperimentName(from) || !ProjectIO::DBAccessor::IsValidExperimentName(to))
    {
        // The same refusal and log line as the database's own copies.
        return m_dbAccessor.CopyKeys("", from, to);
    }
    return m_dbAccessor.CopyPrefix(from + "::", to + "::");
}

std::string ProjectMeta::GetCurrentExperiment()
{
    return m_dbAccessor.GetCurrentExperiment();
}

void ProjectMeta::SetCoordinateFrame(const ProjectIO::CoordinateFrame& frame)
{
    m_coordinateFrame = frame;
}

ProjectIO::CoordinateFrame ProjectMeta::GetCoordinateFrame()
{
    return m_coordinateFrame ? *m_coordinateFrame : ProjectFrame();
}

void ProjectMeta::FollowVoxelSize(const glm::vec3& voxelSize)
{
    if (!m_coordinateFrame)
        return;
    ProjectIO::CoordinateFrame frame(voxelSize, m_coordinateFrame->GetDimensions());
    frame.SetOrigin(m_coordinateFrame->GetOrigin());
    frame.SetUnits(m_coordinateFrame->GetUnits());
    m_coordinateFrame = frame;
}

ProjectIO::CoordinateFrame ProjectMeta::ProjectFrame()
{
    return ProjectIO::CoordinateFrame();
}

std::string ProjectMeta::GetBlockHash()
{
    return m_dbAccessor.ReadString("blockHash", "");
}

void ProjectMeta::SetBlockHash(const std::string& hash)
{
    m_dbAccessor.WriteString("blockHash", hash);
}

bool ProjectMeta::SelectExperiment(const std::string& experiment)
{
    if (m_dbAccessor.HasExperiment(experiment))
    {
        m_dbAccessor.SetExperiment(experiment);
        return true;
    }
    ZVASSERT(false, "Specified dbAccessor directory does not exist");
    return false;
}
