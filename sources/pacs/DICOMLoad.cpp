#include "pacs/DICOMQuery.h"

#include "pacs/DicomPort.h"
#include "pacs/RetrieveDICOM.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace
{
// Empties the retrieve folder: deleted with its content, then created again with
// every missing parent (a fresh profile has no application folder yet). False, with
// the reason logged, when the folder is not there, empty, afterwards: nothing could
// store the study then.
bool ClearRetrieveFolder()
{
    try
    {
        const boost::filesystem::path folder =
            TQ::FileSystem::GetAbsolutePath(DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData);
        TQ::FileSystem::Delete(DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData);
        boost::filesystem::create_directories(folder);
        if (boost::filesystem::is_directory(folder) && boost::filesystem::is_empty(folder))
            return true;
        LogMessage(LogWarning, "Could not clear the retrieve folder %s: %s is not an empty folder",
                   DICOMQuery::kRetrieveFolder, folder.string().c_str());
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Could not clear the retrieve folder %s: %s", DICOMQuery::kRetrieveFolder,
                   error.what());
    }
    ZVLOG_LOCATION();
    return false;
}

// One retrieval at a time: the retrieve folder, the identifier keys, the network and
// the listening port are the process's.
std::mutex s_retrievalRunning;
} // namespace

void DICOMQuery::Load(DicomServerInfo server, const std::string& patientId, const std::string& study)
{
    const std::unique_lock<std::mutex> running(s_retrievalRunning, std::try_to_lock);
    if (!running.owns_lock())
    {
        LogMessage(LogWarning, "A study retrieval is already running; %s is not loaded.", study.c_str());
        return;
    }
    if (!ClearRetrieveFolder())
        return;
    try
    {
        std::string ownAETitle = ConfigManager::GetStringVariable(kAETitleSetting);
        const std::optional<uint16_t> port = ReadDicomPort(server.port);
        if (!port)
            throw std::invalid_argument("the server's port is not a number from 1 to 65535: " + server.port);
        RetrieveDICOM(server.host, *port, server.aeTitle, kRetrievePort, ownAETitle, patientId, study);
    }
    catch (const std::exception&)
    {
        LogMessage(LogWarning, "Could not load study %s from %s.", study.c_str(), server.host.c_str());
        ZVLOG_LOCATION();
    }
}
