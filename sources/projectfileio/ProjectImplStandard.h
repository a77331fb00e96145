#pragma once

#include "platform/fileaccess/FileUseLock.h"
#include "projectfileio/BlockCache.h"
#include "projectfileio/BlockFileTrailers.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/FileKey.h"
#include "projectfileio/Index.h"
#include "projectfileio/ProjectKeyPair.h"
#include "projectfileio/ProjectImplInterface.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/vec2.hpp>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SerialTaskManager;
class TaskManager;

namespace ProjectIO
{
class Record;

// The native project: one block file (".zvg") of LZ4-compressed bricks with its
// index, an optional mask file (".zvk"), and the metadata database that is packed
// into the ".zvm" archive on close. Conversion writes it through AddBlock; the
// viewer reads it through the asynchronous block cache.
//
// Locks: the block cache's mutex also guards the index; the file mutex guards both
// files' positions and I/O. The order is the cache's (BlockCache.h).
class ProjectImplStandard final : public ProjectImplInterface
{
public:
    // The line a conversion's log ("log.txt" in the project folder) ends with once the
    // metadata archive is written: a log without it is a conversion that stopped first.
    static constexpr const char* kArchiveWrittenLine = "Metadata archive written.";

    ProjectImplStandard();
    // Finishes the files: rewrites the index after appends and packs the database.
    ~ProjectImplStandard() override;

    // Sets the folder, the name and every path derived from them.
    void SetPaths(const boost::filesystem::path& folder, const std::string& name);
    void SetMaskMode(bool maskMode) { m_isMaskMode = maskMode; }
    bool IsMaskMode() const { return m_isMaskMode; }
    void SetBlockFile(const TQ::FileHandle& file) { m_blockFile = file; }
    // Marks the block file as in use by this process, for as long as the project is
    // open, before it is opened: a replacement by another process waits until it closes.
    void MarkInUse();
    const TQ::FileHandle& GetBlockFile() const { return m_blockFile; }
    void SetMaskFile(const TQ::FileHandle& file) override;
    std::mutex* GetMaskFileMutex() override { return &m_fileMutex; }
    const FirstHeader& GetFirstHeader() const { return m_firstHeader; }
    boost::filesystem::path GetMetadataArchivePath() const { return m_metadataArchivePath; }
    bool IsScrambled() const { return m_scrambled; }
    // The database is a copy of the archive made while another instance held the
    // working database: closing removes it instead of packing it.
    void SetMetadataIsCopy(bool copy) { m_metadataIsCopy = copy; }
    // A block file whose conversion stopped before its metadata archive was written:
    // it opens as an interrupted conversion.
    void MarkUnfinished() { m_status = PS_CONVERSION_WAS_INTERRUPTED; }
    // A signed or encrypted file takes no new blocks: a record appended to it would be
    // written in the clear over its sealed index (and a signed file's signature and
    // archive behind it). True, with one error line per project, when this file is such.
    bool RefusesNewBlocks();
    const FileKey& GetFileKey() const { return m_fileKey; }

    // Validates the open block file and loads its index; the outcome is the status.
    // The key text is the user's key of a custom-key file (empty otherwise).
    void OpenBlockFile(const std::string& keyText);
    // Rebuilds the index of a finished file to which blocks were being added when its
    // process stopped, and writes it at the end. True when the file has an index again.
    bool RecoverAppendedIndex();
    // The digest as 44 characters of Base64.
    std::string GetDigestText() const;

    // Sealing rewrites the opened, unsealed block file in place: the index and every
    // payload are scrambled with a file key and the first header is flagged. No
    // block job may run meanwhile. False (reported) when nothing or not all was done.
    // Self-signed: the built-in key, an empty signature block, the archive and hash.
    bool SelfSign();
    // Signed by the maker, with a signature already verified by the caller: the file
    // key and the signature are the first 32 and 64 bytes of the texts.
    bool ApplySignature(const std::string& fileKeyText, const ExpandedPrivateKey& privateKey,
                        const std::string& signatureText);
    // Encrypted with the 32 bytes of the user's key file; no trailers.
    bool EncryptWithCustomKey();

    void InitMemoryReservation() override;
    void Init(DataType dataType, Channels channels, glm::ivec3 blockSize, int frameCount, int pyramidHeight) override;
    void Terminate() override;
    void Wait() override;
    bool AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache) override;
    using ProjectImplInterface::GetBlock;
    Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted) override;
    Raster GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                            std::function<bool()> stillWanted) override;
    Raster GetMaskBlockRaster(int path) override;
    void GetMaskBlock(int path, uint64_t maskReference, bool request, std::function<bool()> stillWanted) override;
    void DeleteAllMaskBlocks() override;
    Raster GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache) override;
    void FinalizeConversion() override;
    void ReleaseCachedBlock(int frame, int path) override;
    uint64_t StoredBlockBytesAt(int frame, int path) override;
    bool ReadBlockFileBytes(uint64_t position, uint64_t count, uint8_t* into) override;
    bool FreeBlock() override;
    void UpdateCacheSize() override;
    ProjectStatus GetStatus() const override { return m_status.load(); }
    bool RanOutOfSpace() const override { return m_outOfSpace.load(); }
    MemoryReserver GetReserver() override;
    int GetFrameCount() const override;
    int GetPyramidHeight() const override;
    int GetTreeK() const override { return 8; }
    glm::ivec3 GetBlockSize() override;
    std::string GetProjectHash() const override { return m_projectHash; }
    Channels GetChannelCount() const override;
    DataType GetDataType() const override;
    boost::filesystem::path GetPathToZvgFile() override { return m_blockFilePath; }
    boost::filesystem::path GetPathToZvkFile() const override { return m_maskFilePath; }
    uint64_t GetCacheSize() override;
    void SetMinCacheSize(uint64_t size) override { m_minCacheSize = size; }
    void SetMaxCacheSize(uint64_t size) override { m_maxCacheSize = size; }
    uint64_t GetMaxCacheSize() override { return m_maxCacheSize; }
    glm::mat4 GetSWCTransform() override;
    glm::vec3 GetVoxelSize() override;
    void CreateIndex() override { OpenBlockFile(std::string()); }
    // False once a read found the block's record damaged.
    bool DoesBlockExist(int frame, int path) override;
    std::string GetProjectName() override { return m_projectName; }

    // Growing an open project during an acquisition.
    MainHeader GetMainHeader();
    // Replaces the main header in memory and in the file (at byte 8), keeping the
    // file position; the index grows to the header's time points. A failed write
    // throws the serialisation error.
    void OverwriteMainHeader(const MainHeader& header);
    // Makes every block of time point `to` refer to the record of the same block
    // of time point `from`; the index grows as needed.
    void CopyTimepointEntries(int from, int to);
    // A project made by CreateProject that nothing was converted into yet: its block
    // file is open and empty.
    bool IsUnconverted() const;
    // After the conversion of a new project: its block file, opened for appending
    // only, is opened again for writing in place and read as an opened project is,
    // so that it takes further time points. False (reported) when it is not then a
    // valid project.
    bool ReopenConverted();

private:
    struct ReadRequest;
    // What the reserver's free step reaches; empty once the project is gone.
    struct FreeStepTarget
    {
        std::mutex mutex;
        ProjectImplStandard* project = nullptr;
    };

    // Write path.
    void CompressBlock(Raster block, int frame, int path, MemoryReservation reservation);
    void WriteBlock(const std::shared_ptr<Record>& record, MemoryReservation reservation);

    // Read path.
    void ReadBlockJob(const ReadRequest& request);
    void ReadMaskBlockJob(int path, uint64_t reference, const std::function<bool()>& stillWanted);
    // Read the header at offset, or the payload that follows it, and restore the
    // file position; block payloads of scrambled files are unscrambled. Callers
    // hold the file mutex.
    bool ReadRecordHeader(const TQ::FileHandle& file, uint64_t offset, Record& record);
    bool ReadRecordPayload(const TQ::FileHandle& file, uint64_t offset, Record& record, bool unscramble);
    // Turns a block payload into a raster charged to the reservation; invalid on
    // a payload that does not decode to exactly one block.
    Raster DecodeBlock(const Record& record, MemoryReservation& reservation);
    Raster DecodeMask(const Record& record, MemoryReservation& reservation);
    // The one error line for a record that cannot be read, naming its node.
    static void ReportUnreadable(int frame, int path, uint64_t offset, const char* problem, bool mask);
    glm::ivec3 GetMaskBlockSize() const;
    uint64_t GetBlockByteSize() const;
    bool IsReadable() const;
    void OpenMaskFileIfNeeded();
    // Grows the index and the cache to the time points; callers hold the cache and
    // the file mutex.
    void ReserveTimepoints(int frames, int pyramidHeight);
    void LogLine(const std::string& text);

    // Sealing: reads every record once, then rewrites with the key.
    bool CheckRewritable();
    bool RewriteContents(const FileKey& key);
    bool Seal(int32_t flag, const FileKey& key, const SignatureBlock& signature, const std::string* archive);

    // Closing.
    void WriteIndexOnClose();
    void RemoveUnfinishedBlocks(ProjectStatus status);
    // True when the archive was written.
    bool PackMetadataArchive();

    ProjectDigest m_digest{};
    std::string m_projectHash;
    bool m_scrambled = false;
    bool m_indexOverwritten = false;
    // Index entries changed without a record being appended: closing rewrites it.
    bool m_indexChanged = false;
    FirstHeader m_firstHeader;
    MainHeader m_mainHeader;
    SignatureBlock m_signatureBlock;
    FileKey m_fileKey{};
    boost::filesystem::path m_blockFilePath;
    boost::filesystem::path m_maskFilePath;
    TQ::FileHandle m_blockFile;
    TQ::FileHandle m_maskFile;
    // Held shared on the block file while the project is open; it also tells at close
    // whether the file at the path is still the one that was opened.
    TQ::Platform::FileUseLock m_useLock;
    std::unique_ptr<SerialTaskManager> m_ioQueue;
    std::unique_ptr<TaskManager> m_compressionPool;
    Index m_index;
    // The blocks and, keyed by path, the masks.
    BlockCache m_cache;
    std::atomic<ProjectStatus> m_status{PS_INVALID};
    std::mutex m_fileMutex;
    uint64_t m_minCacheSize = 0;
    uint64_t m_maxCacheSize = 0;
    std::mutex m_logMutex;
    std::ofstream m_log;
    std::shared_ptr<FreeStepTarget> m_freeStepTarget;
    MemoryReserver m_reserver;
    bool m_isMaskMode = false;
    bool m_metadataIsCopy = false;
    // Each channel's smallest and largest sample of the blocks a conversion of 32-bit
    // samples added; the finished conversion records them in the metadata.
    std::mutex m_sampleRangeMutex;
    std::vector<glm::dvec2> m_sampleRanges;
    // A record that never reached the disk: the conversion cannot be finished.
    std::atomic<bool> m_writeFailed{false};
    // ... because there was no room for it.
    std::atomic<bool> m_outOfSpace{false};
    // Where the block file ends with whole time points: its size when opened, then
    // the end of each appended root record. A failed append is cut back to it.
    uint64_t m_completeEnd = 0;
    std::atomic<bool> m_sealedRefusalLogged{false};
};
} // namespace ProjectIO
