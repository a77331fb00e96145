#include "foundation/moleculardownloader/MolecularDownloader.h"

#include "configsettings/ConfigManager.h"
#include "foundation/molecules/MmcifReader.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/molecules/PdbTextParser.h"
#include "online/Service.h"
#include "online/UrlResponse.h"
#include "platform/files/FileOperations.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <stdexcept>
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

void RemoveQuietly(const boost::filesystem::path& path)
{
    boost::system::error_code error;
    boost::filesystem::remove(path, error);
    if (error)
        LogMessage(LogWarning, "Could not delete \"%s\": %s", path.string().c_str(), error.message().c_str());
}

// The whole body in a new file beside target; its path, or empty when it could not be
// written whole (nothing is left behind then).
boost::filesystem::path WriteBeside(const boost::filesystem::path& target, const char* data, size_t size)
{
    boost::system::error_code ignored;
    boost::filesystem::create_directories(target.parent_path(), ignored);
    boost::filesystem::path created;
    TQ::FileHandle file = TQ::FileSystem::CreateFileBeside(target, created);
    const bool whole = file.Valid() && file.Write(data, size) && file.FlushAndCheck();
    file.Close();
    if (whole)
        return created;
    LogMessage(LogError, "Could not write the downloaded file \"%s\"", target.string().c_str());
    if (!created.empty())
        RemoveQuietly(created);
    return {};
}

// Why a downloaded structure file is not whole, or empty when nothing shows that it
// is not. An answer whose end never came (a server that went away after a part of the
// file without announcing its length) parses as far as it got. The archive ends every
// PDB file with its END record; a file cut inside a line shows in both formats.
std::string CutShort(const boost::filesystem::path& path, const std::string& extension)
{
    constexpr size_t kTail = 4096;
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    std::string tail(file.Valid() ? std::min(file.GetSize(), kTail) : 0, '\0');
    if (tail.empty())
        return "it could not be read again";
    file.Seek(file.GetSize() - tail.size());
    if (!file.Read(tail.data(), tail.size()))
        return "it could not be read again";
    if (tail.back() != '\n' && tail.back() != '\r')
        return "it ends inside a line";
    if (extension != ".pdb")
        return std::string();
    // The last line that holds anything but blanks.
    const size_t last = tail.find_last_not_of(" \t\r\n");
    if (last == std::string::npos)
        return "it ends before its END record";
    const size_t lineBreak = tail.find_last_of("\r\n", last);
    const size_t first = lineBreak == std::string::npos ? 0 : lineBreak + 1;
    return tail.compare(first, last + 1 - first, "END") == 0 ? std::string() : "it ends before its END record";
}

size_t CountAtoms(const PDBStructure& structure)
{
    size_t atoms = 0;
    for (const Chain& chain : structure.chains)
        atoms += chain.atoms.size();
    return atoms;
}
} // namespace

// What one request hands back to the thread that waits for it. Shared, so that a
// late completion never writes into a caller that has stopped waiting.
struct MolecularDownloader::Transfer
{
    std::atomic<bool> done{false};
    std::atomic<int> status{0};
    // Written before done is set, read after it is seen.
    boost::filesystem::path received;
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

int MolecularDownloader::RequestFile(const std::string& fileName, boost::filesystem::path& received)
{
    received.clear();
    auto transfer = std::make_shared<Transfer>();
    const boost::filesystem::path target = TQ::FileSystem::GetAbsolutePath(fileName, TQ::Location::Documents);
    // A record of its own for each file: the worker that ran the previous one may
    // still be returning from its completion when the next request is prepared.
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetUrl(ConfigManager::GetStringVariable(kArchiveAddressSetting) + fileName);
    request.SetOnFinished([transfer, target](WebUtils::UrlResponsePtr response) {
        const char* data = nullptr;
        size_t size = 0;
        response->GetData(data, size);
        const int status = response->GetStatusCode();
        // Only a structure is kept, and never over the file of an earlier download:
        // the caller moves it into place once it has parsed.
        if (status == 200 && size > 0)
            transfer->received = WriteBeside(target, data, size);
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
    received = transfer->received;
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
    boost::filesystem::path received;
    int status = RequestFile(fileName, received);
    if (status == 404 && m_state.load() != StateCancelled)
    {
        fileName = identifier + ".cif";
        status = RequestFile(fileName, received);
    }
    // Whatever ends the download here leaves the earlier files as they were.
    const auto fail = [this, &received] {
        if (!received.empty())
            RemoveQuietly(received);
        m_state.store(StateFailed);
        return false;
    };
    if (status != 200)
    {
        NotificationMessage("Failed to download %s Response: %d", identifier.c_str(), status);
        return fail();
    }
    if (received.empty())
    {
        NotificationMessage("Failed to download %s: the answer was empty or could not be written to \"%s\"",
                            identifier.c_str(), fileName.c_str());
        return fail();
    }
    const std::string extension = boost::filesystem::path(fileName).extension().string();
    if (m_state.load() == StateCancelled || !Load(received, extension, identifier, fileName, true))
        return fail();
    const boost::filesystem::path target = TQ::FileSystem::GetAbsolutePath(fileName, TQ::Location::Documents);
    if (!TQ::Platform::MoveReplacing(received, target))
    {
        LogMessage(LogError, "The download of %s could not be moved to \"%s\"", identifier.c_str(),
                   target.string().c_str());
        return fail();
    }
    return true;
}

bool MolecularDownloader::LoadPDB(const std::string& path)
{
    const boost::filesystem::path file(path);
    return Load(file, file.extension().string(), file.stem().string(), path, false);
}

bool MolecularDownloader::Load(const boost::filesystem::path& path, const std::string& extension,
                               const std::string& stem, const std::string& shownName, bool fromDownload)
{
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

    const PDBStructure* structure = running->Parse(path.string());
    if (!structure || !AdvanceState(StateParsing, StateParsing))
    {
        m_state.store(StateFailed);
        return false;
    }
    if (CountAtoms(*structure) == 0)
    {
        NotificationMessage("The structure file %s holds no atom records", shownName.c_str());
        m_state.store(StateFailed);
        return false;
    }
    // What parsed of a download cut short is a part of the structure: it does not
    // take the place of the whole one.
    if (const std::string cut = fromDownload ? CutShort(path, extension) : std::string(); !cut.empty())
    {
        NotificationMessage("Failed to download %s: the answer was cut short (%s)", stem.c_str(), cut.c_str());
        m_state.store(StateFailed);
        return false;
    }

    const std::string cacheName = UpperCase(stem) + ".bin";
    const boost::filesystem::path cache = TQ::FileSystem::GetAbsolutePath(cacheName, TQ::Location::ProgramData);
    boost::filesystem::path written;
    try
    {
        boost::system::error_code ignored;
        boost::filesystem::create_directories(cache.parent_path(), ignored);
        TQ::FileHandle file = TQ::FileSystem::CreateFileBeside(cache, written);
        if (!file.Valid())
            throw std::runtime_error("no new file can be made beside it");
        TQSerialisation::SerialisePDBStructure(file, *structure);
        if (!file.FlushAndCheck())
            throw std::runtime_error("not every byte reached the file");
        file.Close();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Could not write the structure cache \"%s\": %s", cacheName.c_str(), error.what());
        if (!written.empty())
            RemoveQuietly(written);
        m_state.store(StateFailed);
        return false;
    }
    {
        // A cancel during the write leaves the earlier cache in place; a cancel after
        // the rename finds the operation done.
        std::lock_guard lock(m_mutex);
        if (m_state.load() == StateParsing && TQ::Platform::MoveReplacing(written, cache))
        {
            m_state.store(StateDone);
            return true;
        }
    }
    LogMessage(LogWarning, "The structure cache \"%s\" was not replaced", cacheName.c_str());
    RemoveQuietly(written);
    m_state.store(StateFailed);
    return false;
}
