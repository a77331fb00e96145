#pragma once

#include "online/UrlRequest.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class StructureParser;

// Fetches a macromolecular structure from the structure archive by its identifier, or
// takes a local structure file, parses it and writes the structure cache file
// "<STEM>.bin" into the program-data folder, where projects and the structure manager
// find it. The host calls DownloadPDB or LoadPDB on a thread of its own (they block)
// and may poll the state and the percentages and call Cancel from any other thread.
class MolecularDownloader
{
public:
    enum State : int32_t
    {
        StateIdle = 0,
        StateDownloading = 1,
        StateParsing = 2,
        StateDone = 3,
        StateFailed = 4,
        StateCancelled = 5,
    };

    // The setting that holds the archive's download address, ending in "/download/".
    static constexpr const char* kArchiveAddressSetting = "structureArchiveAddress";

    MolecularDownloader();
    ~MolecularDownloader();

    MolecularDownloader(const MolecularDownloader&) = delete;
    MolecularDownloader& operator=(const MolecularDownloader&) = delete;

    // Downloads "<identifier>.pdb" (or, when the archive answers 404, "<identifier>.cif")
    // into the documents folder, parses and caches it; true when the cache file was
    // written. The download replaces the earlier file of that name only once it parsed
    // into a structure with atoms and its cache was written: any failure leaves the
    // files of an earlier download as they were.
    bool DownloadPDB(const std::string& identifier);
    // Parses a local ".pdb", ".ent", ".brk" or ".cif" file and caches it; a file
    // without atom records fails, and the earlier cache stays.
    bool LoadPDB(const std::string& path);
    // Stops the running download or parse, which then ends in the failed state.
    void Cancel();

    int GetState() const;
    int GetDownloadPercentage() const;
    // The parse percentage of the last load; 0 before the first one.
    int GetParsingPercentage() const;

    // Letters, digits, "_" and "-", 1 to 64 of them: the names that may enter an
    // address and the file names of the documents and program-data folders.
    static bool IsValidIdentifier(const std::string& identifier);

private:
    struct Transfer;

    // One blocking GET of the file name below the archive address. A 200 answer with a
    // body is written to a new file beside the file name in the documents folder, whose
    // path lands in `received` (empty for any other answer or when it could not be
    // written whole); the file name itself is never touched. The HTTP status, 0 when
    // the request was withdrawn or failed to connect.
    int RequestFile(const std::string& fileName, boost::filesystem::path& received);
    // Parses the file with the parser of the extension and replaces the cache file
    // "<STEM>.bin" of the stem by its structure; the earlier cache stays on any failure.
    // fromDownload: a cancel that arrived while the file was fetched ends the load, and a
    // file that shows it was cut short is refused.
    // shownName names the file in messages.
    bool Load(const boost::filesystem::path& path, const std::string& extension, const std::string& stem,
              const std::string& shownName, bool fromDownload);
    // Sets the state unless a cancel came in meanwhile; false then.
    bool AdvanceState(int32_t expected, int32_t next);

    // The request of the running download, which Cancel withdraws or stops.
    WebUtils::UrlRequest m_request;
    // Replaced by each load; held while another thread reads its progress or cancels it.
    std::unique_ptr<StructureParser> m_parser;
    mutable std::mutex m_mutex;
    std::atomic<int32_t> m_state{StateIdle};
    std::shared_ptr<std::atomic<int32_t>> m_downloadPercentage;
};
