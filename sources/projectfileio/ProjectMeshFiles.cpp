#include "projectfileio/ProjectMeta.h"

#include "foundation/meshmanager/MeshManager.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace
{
// One entry per line; a line ends at CR LF (what hosts send), CR or LF. Entries
// keep their positions, so that names and paths stay paired; an empty entry is no file.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\r' && text[i] != '\n')
        {
            lines.back() += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.emplace_back();
    }
    // The line end after the last entry ends it; it starts no entry of its own.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<boost::filesystem::path> ToPaths(const std::vector<std::string>& entries)
{
    std::vector<boost::filesystem::path> paths;
    for (const std::string& entry : entries)
        if (!entry.empty())
            paths.emplace_back(entry);
    return paths;
}

std::vector<boost::filesystem::path> ToPairedPaths(const std::vector<std::string>& entries)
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
    m_lastMeshIO = {};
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
    m_meshIOJob->ExportOBJsAsync(SplitLines(names), ToPairedPaths(SplitLines(paths)));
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
    // The finished job's last answer. A host reads how it ended (the file it
    // stopped at, the reason, the counts) after it has seen 100, so those stay.
    if (percentage >= 100.0f)
    {
        m_lastMeshIO = {m_meshIOJob->GetIOName(), m_meshIOJob->GetIOItemizedProgress()};
        m_meshIOJob.reset();
    }
    return percentage;
}

std::string ProjectMeta::GetMeshIOName() { return m_meshIOJob ? m_meshIOJob->GetIOName() : m_lastMeshIO.name; }

std::pair<int, int> ProjectMeta::GetMeshIOItemizedProgress()
{
    return m_meshIOJob ? m_meshIOJob->GetIOItemizedProgress() : m_lastMeshIO.items;
}

void ProjectMeta::CloseDatabase()
{
    m_meshIOJob.reset();
    m_dbAccessor.Close();
}
