#include "pacs/DICOMQuery.h"

#include "pacs/DicomPort.h"
#include "pacs/RetrieveDICOM.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace
{
// Empties the retrieve folder: deleted with its content, then created again when
// the application's folder exists. False, with the reason logged, when that failed.
bool ClearRetrieveFolder()
{
    try
    {
        TQ::FileSystem::Delete(DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData);
        TQ::FileSystem::MkDir(TQ::FileSystem::GetAbsolutePath(DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData));
        return true;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Could not clear the retrieve folder %s: %s", DICOMQuery::kRetrieveFolder,
                   error.what());
        ZVLOG_LOCATION();
        return false;
    }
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
