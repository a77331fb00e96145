#include "projectfileio/ProjectMeta.h"

#include "foundation/meshmanager/MeshManager.h"
#include "misc/TextFields.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace
{
// One entry per CR or LF: a CR LF pair leaves an empty entry between them.
std::vector<std::string> SplitLines(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', '\n');
    return SplitAt(text, '\n');
}

std::vector<boost::filesystem::path> ToPaths(const std::vector<std::string>& entries)
{
    return std::vector<boost::filesystem::path>(entries.begin(), entries.end());
}
} // namespace

// Every mesh import or export gets a store of its own, which becomes the job that
// the progress queries read. The job before it is dropped (and waited for) before
// the experiment changes: a job builds its keys from the current experiment.
bool ProjectMeta::StartMeshJob(const std::string& experiment)
{
    if (m_dbAccessor.HasExperiment(experiment))
        m_meshIOJob.reset();
    if (!SelectExperiment(experiment))
        return false;
    m_meshIOJob = std::make_shared<MeshManager>();
    m_meshIOJob->LoadTags(m_dbAccessor);
    return true;
}

bool ProjectMeta::ImportMeshOBJs(const std::string& experiment, const std::string& paths)
{
    if (!StartMeshJob(experiment))
        return false;
    m_meshIOJob->ImportMeshFilesAsync(ToPaths(SplitLines(paths)));
    return true;
}

bool ProjectMeta::ImportMeshOBJsSync(const std::string& experiment, const std::vector<boost::filesystem::path>& paths)
{
    return StartMeshJob(experiment) && m_meshIOJob->ImportMeshFile(paths);
}

bool ProjectMeta::ExportMeshOBJs(const std::string& experiment, const std::string& names, const std::string& paths)
{
    if (!StartMeshJob(experiment))
        return false;
    m_meshIOJob->ExportOBJsAsync(SplitLines(names), ToPaths(SplitLines(paths)));
    return true;
}

void ProjectMeta::CancelMeshIO()
{
    if (m_meshIOJob)
        m_meshIOJob->CancelIO();
}

float ProjectMeta::GetMeshIOPercentage()
{
    if (!m_meshIOJob)
        return 0.0f;
    const float percentage = m_meshIOJob->GetIOPercentage();
    // The finished job's last answer.
    if (percentage >= 100.0f)
        m_meshIOJob.reset();
    return percentage;
}

std::string ProjectMeta::GetMeshIOName() { return m_meshIOJob ? m_meshIOJob->GetIOName() : std::string(); }

std::pair<int, int> ProjectMeta::GetMeshIOItemizedProgress()
{
    return m_meshIOJob ? m_meshIOJob->GetIOItemizedProgress() : std::pair<int, int>(0, 0);
}

void ProjectMeta::CloseDatabase()
{
    m_meshIOJob.reset();
    m_dbAccessor.Close();
}
