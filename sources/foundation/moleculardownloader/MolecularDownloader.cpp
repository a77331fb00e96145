#include "foundation/moleculardownloader/MolecularDownloader.h"

#include "configsettings/ConfigManager.h"
#include "foundation/molecules/MmcifReader.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/molecules/PdbTextParser.h"
#include "online/Service.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>

#include <cctype>
#include <chrono>
#include <exception>
#include <thread>

namespace
{
constexpr size_t kMaxIdentifierLength = 64;
constexpr auto kWaitStep = std::chrono::milliseconds(100);

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void DeleteQuietly(const std::string& name, TQ::Location::Type location)
{
    try
    {
        TQ::FileSystem::Delete(name, location);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Could not delete \"%s\": %s", name.c_str(), error.what());
    }
}
} // namespace

// What one request hands back to the thread that waits for it. Shared, so that a
// late completion never writes into a caller that has stopped waiting.
struct MolecularDownloader::Transfer
{
    std::atomic<bool> done{false};
    std::atomic<int> status{0};
};

MolecularDownloader::MolecularDownloader() : m_downloadPercentage(std::make_shared<std::atomic<int32_t>>(0))
{
}

MolecularDownloader::~MolecularDownloader() = default;

bool MolecularDownloader::IsValidIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.size() > kMaxIdentifierLength)
        return false;
    for (const char c : identifier)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

int MolecularDownloader::GetState() const
{
    return m_state.load();
}

int MolecularDownloader::GetDownloadPercentage() const
{
    return m_downloadPercentage->load();
}

int MolecularDownloader::GetParsingPercentage() const
{
    std::lock_guard lock(m_mutex);
    return m_parser ? m_parser->GetParsePercentage() : 0;
}

void MolecularDownloader::Cancel()
{
    std::lock_guard lock(m_mutex);
    switch (m_state.load())
    {
    case StateDownloading:
        WebUtils::Service::GetInstance().Cancel(m_request);
        break;
    case StateParsing:
        if (m_parser)
            m_parser->Cancel();
        break;
    default:
        break;
    }
    m_state.store(StateCancelled);
}

bool MolecularDownloader::AdvanceState(int32_t expected, int32_t next)
{
    std::lock_guard lock(m_mutex);
    if (m_state.load() != expected)
        return false;
    m_state.store(next);
    return true;
}

int MolecularDownloader::RequestFile(const std::string& fileName)
{
    auto transfer = std::make_shared<Transfer>();
    // A record of its own for each file: the worker that ran the previous one may
    // still be returning from its completion when the next request is prepared.
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(ConfigManager::GetStringVariable(kArchiveAddressSetting) + fileName);
    request.SetOnFinished([transfer, fileName](WebUtils::UrlResponsePtr response) {
        const char* data = nullptr;
        size_t size = 0;
        response->GetData(data, size);
        const int status = response->GetStatusCode();
        try
        {
            // The file is made or emptied whatever the answer.
            TQ::FileHandle file = TQ::FileSystem::OpenFile(fileName, TQ::IFile::FILE_WRITE, TQ::Location::Documents);
            if (!file.Valid())
                LogMessage(LogError, "Could not write the downloaded file \"%s\"", fileName.c_str());
            else if (status == 200 && size > 0 && !file.Write(data, size))
                LogMessage(LogError, "Could not write the downloaded file \"%s\"", fileName.c_str());
            file.Close();
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "Could not write the downloaded file \"%s\": %s", fileName.c_str(), error.what());
        }
        transfer->status.store(status);
        transfer->done.store(true);
    });
    // A cancel that takes the request off the queue before a worker runs it.
    request.SetOnWithdrawn([transfer] { transfer->done.store(true); });
    request.SetOnProgress([percentage = m_downloadPercentage](int percent) { percentage->store(percent); });
    {
        std::lock_guard lock(m_mutex);
        // Cancelled before anything was asked for.
        if (m_state.load() == StateCancelled)
            return 0;
        m_request = request;
        m_state.store(StateDownloading);
        WebUtils::Service::GetInstance().AddRequest(request);
    }
    while (!transfer->done.load())
        std::this_thread::sleep_for(kWaitStep);
    return transfer->status.load();
}

bool MolecularDownloader::DownloadPDB(const std::string& identifier)
{
    if (!IsValidIdentifier(identifier))
    {
        LogMessage(LogWarning, "\"%s\" is not a structure identifier; nothing is downloaded", identifier.c_str());
        m_state.store(StateFailed);
        return false;
    }
    m_state.store(StateIdle);
    m_downloadPercentage->store(0);

    std::string fileName = identifier + ".pdb";
    int status = RequestFile(fileName);
    if (status == 404 && m_state.load() != StateCancelled)
    {
        fileName = identifier + ".cif";
        status = RequestFile(fileName);
    }
    if (status != 200)
    {
        m_state.store(StateFailed);
        NotificationMessage("Failed to download %s Response: %d", identifier.c_str(), status);
        return false;
    }
    if (m_state.load() != StateCancelled &&
        Load(TQ::FileSystem::GetAbsolutePath(fileName, TQ::Location::Documents).string(), true))
        return true;
    FailDownload(identifier);
    return false;
}

void MolecularDownloader::FailDownload(const std::string& identifier)
{
    m_state.store(StateFailed);
    // The cache file carries the upper-cased name; file names differ by case here.
    DeleteQuietly(UpperCase(identifier) + ".bin", TQ::Location::ProgramData);
    DeleteQuietly(identifier + ".pdb", TQ::Location::Documents);
}

bool MolecularDownloader::LoadPDB(const std::string& path)
{
    return Load(path, false);
}

bool MolecularDownloader::Load(const std::string& path, bool fromDownload)
{
    const boost::filesystem::path file(path);
    const std::string extension = file.extension().string();
    std::unique_ptr<StructureParser> parser;
    if (extension == ".pdb" || extension == ".ent" || extension == ".brk")
        parser = std::make_unique<PdbTextParser>();
    else if (extension == ".cif")
        parser = std::make_unique<CifReader>();

    StructureParser* running = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (fromDownload && m_state.load() == StateCancelled)
            return false;
        m_parser = std::move(parser);
        running = m_parser.get();
        m_state.store(running ? StateParsing : StateFailed);
    }
    if (!running)
        return false;

    const PDBStructure* structure = running->Parse(path);
    if (!structure || !AdvanceState(StateParsing, StateParsing))
    {
        m_state.store(StateFailed);
        return false;
    }

    const std::string cacheName = UpperCase(file.stem().string()) + ".bin";
    try
    {
        TQ::FileHandle cache = TQ::FileSystem::OpenFile(cacheName, TQ::IFile::FILE_WRITE, TQ::Location::ProgramData);
        if (!cache.Valid())
            throw std::runtime_error("the file cannot be opened for writing");
        TQSerialisation::SerialisePDBStructure(cache, *structure);
        cache.Close();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Could not write the structure cache \"%s\": %s", cacheName.c_str(), error.what());
        DeleteQuietly(cacheName, TQ::Location::ProgramData);
        m_state.store(StateFailed);
        return false;
    }
    // A cancel during the write leaves no cache behind.
    if (!AdvanceState(StateParsing, StateDone))
    {
        DeleteQuietly(cacheName, TQ::Location::ProgramData);
        m_state.store(StateFailed);
        return false;
    }
    return true;
}
