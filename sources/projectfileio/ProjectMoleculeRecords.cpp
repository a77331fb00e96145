#include "foundation/molecules/PDBStructureSerialisation.h"
#include "projectfileio/ProjectMeta.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>

#include <cctype>

namespace
{
constexpr const char* kPlacements = "pdb::";
constexpr const char* kEmbedded = "embeddedPDBs::";

// A structure id names its cache file. Ids come from the project file, so only an
// id that is one plain file-name component may name a file to read.
bool IsPlainFileName(const std::string& id)
{
    if (id.empty() || id == "." || id == ".." || id.find('\0') != std::string::npos)
        return false;
    const boost::filesystem::path path(id);
    return !path.has_parent_path() && !path.has_root_path() && path.filename().string() == id;
}

std::string UpperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

bool ProjectMeta::SetPDB(const std::string& experiment, const std::string& id, const glm::mat4& placement)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kPlacements + id, key))
        return false;
    return m_dbAccessor.Write(key, placement);
}

std::vector<std::string> ProjectMeta::GetPDBs(const std::string& experiment)
{
    std::vector<std::string> ids;
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kPlacements, prefix))
        return ids;
    m_dbAccessor.ForEachWithPrefix(prefix, [&ids](const std::string& key, const char*, size_t size) {
        if (size == 0)
            return;
        LogMessage(LogInfo, "Molecule placement record %s", key.c_str());
        const size_t colon = key.rfind(':');
        ids.push_back(key.substr(colon + 1));
    });
    return ids;
}

bool ProjectMeta::DeletePDB(const std::string& experiment, const std::string& id)
{
    if (!SelectExperiment(experiment))
        return false;
    LogMessage(LogInfo, "Deleting the molecule placement %s", id.c_str());
    return m_dbAccessor.Delete(kPlacements + id);
}

void ProjectMeta::EmbedPDBs(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return;
    for (const std::string& id : GetPDBs(experiment))
    {
        std::string key;
        if (!m_dbAccessor.MakeKey(kEmbedded + id, key))
            continue;
        if (!IsPlainFileName(id))
        {
            LogMessage(LogWarning, "The molecule id \"%s\" does not name a cache file; it is not embedded.", id.c_str());
            continue;
        }
        // The downloader names the cache file by the upper-cased id; a file named
        // exactly as the id is taken when there is none.
        boost::filesystem::path cacheFile(UpperCased(id) + ".bin");
        if (!TQ::FileSystem::IsFile(cacheFile, TQ::Location::ProgramData))
            cacheFile = id + ".bin";
        if (!TQ::FileSystem::IsFile(cacheFile, TQ::Location::ProgramData))
            continue;
        const TQ::FileHandle file = TQ::FileSystem::OpenFile(cacheFile, TQ::IFile::FILE_READ, TQ::Location::ProgramData);
        PDBStructure structure;
        TQSerialisation::DeserialisePDBStructure(file, structure);
        m_dbAccessor.Delete(kEmbedded + id);
        m_dbAccessor.Write(key, structure);
    }
}
