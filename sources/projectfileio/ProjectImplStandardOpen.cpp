#include "projectfileio/ProjectImplStandard.h"

#include "misc/Base64.h"
#include "platform/fileaccess/PrivateFolder.h"
#include "projectfileio/AppendedBlockRecovery.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectDigest.h"
#include "projectfileio/ProjectKeyPair.h"
#include "projectfileio/SigningKeys.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/Record.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ProjectIO
{
namespace
{
// The largest octree a block file may describe; the index could not hold more.
constexpr int kMaxPyramidHeight = 10;

// A main header read from a file describes blocks this system can hold.
bool IsPlausible(const MainHeader& header)
{
    const glm::ivec3 size = header.blockSize;
    if (size.x < 0 || size.y < 0 || size.z < 0 || header.frameCount < 0 || header.pyramidHeight < 0 ||
        header.pyramidHeight > kMaxPyramidHeight)
        return false;
    const Raster::DataType type =
        DataTypeAndChannelToRasterType(static_cast<DataType>(header.dataType), static_cast<Channels>(header.channels));
    if (static_cast<int>(type) < 0)
        return false;
    // One block must fit one record.
    const uint64_t voxels = static_cast<uint64_t>(size.x) * static_cast<uint64_t>(size.y) * static_cast<uint64_t>(size.z);
    return voxels <= static_cast<uint64_t>(Record::kMaxDataSize) &&
           Raster::StandardByteSize(type, size) <= static_cast<uint64_t>(Record::kMaxDataSize);
}

// Writes the embedded metadata archive to a file that only this user can reach.
boost::filesystem::path ExtractEmbeddedArchive(const TQ::FileHandle& blockFile, const BlockFileTrailers& trailers,
                                               const boost::filesystem::path& archivePath)
{
    const boost::filesystem::path folder = TQ::Platform::GetPrivateTempFolder();
    if (folder.empty())
        return {};
    std::string bytes(trailers.archiveLength, '\0');
    blockFile.Seek(trailers.archiveOffset);
    if (!blockFile.Read(bytes.data(), bytes.size()))
        return {};
    const boost::filesystem::path copy = folder / archivePath.filename();
    TQ::FileHandle out = TQ::FileSystem::OpenFile(copy, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!out.Valid() || !out.Write(bytes.data(), bytes.size()))
        return {};
    out.Flush();
    return copy;
}
} // namespace

void ProjectImplStandard::MarkInUse()
{
    // A replacement holds the lock only while it swaps the folders.
    std::string why;
    if (!m_useLock.Take(m_blockFilePath, TQ::Platform::FileUseLock::Kind::Shared, std::chrono::seconds(10), why) &&
        why.empty())
        LogMessage(LogWarning, "The project %s is being replaced by another process; it is opened as it stands.",
                   m_blockFilePath.string().c_str());
}

void ProjectImplStandard::OpenBlockFile(const std::string& keyText)
{
    m_digest.fill(0);
    m_signatureBlock = SignatureBlock();
    m_status = PS_INVALID;
    if (!m_blockFile.Valid())
    {
        LogMessage(LogError, "Block file %s is not open.", m_blockFilePath.string().c_str());
        ZVLOG_LOCATION();
        return;
    }

    m_blockFile.Seek(0);
    m_firstHeader.Read(m_blockFile);
    ZVASSERT((!m_isMaskMode && m_firstHeader.magicInt == IO_MAGIC_INT), "Not a Ondravel project file.");
    ZVASSERT((m_firstHeader.version & IO_VERSION_MASK) <= IO_VERSION,
             "The file was created by a newer version of Zovista.");
    m_scrambled = ProjectIO::IsScrambled(m_firstHeader.version);
    const bool selfSigned = (m_firstHeader.version & IO_SELF_SIGNED) != 0;
    const bool customKey = (m_firstHeader.version & IO_SIGNED_CUSTOM_KEY) != 0;
    const bool newer = static_cast<uint32_t>(m_firstHeader.version & IO_VERSION_MASK) > IO_VERSION;
    if (m_isMaskMode)
    {
        if (m_firstHeader.magicInt != IO_MAGIC_INT_MASK)
        {
            LogMessage(LogError, "Mask file did not have mask magic int.");
            return;
        }
    }
    else if (m_firstHeader.magicInt != IO_MAGIC_INT || newer)
        return;

    m_mainHeader.Read(m_blockFile);
    if (!IsPlausible(m_mainHeader))
    {
        ZVASSERT(false, "Specified file is corrupted.");
        return;
    }

    BlockFileTrailers trailers;
    if (!trailers.Locate(m_blockFile, m_firstHeader.version))
    {
        ZVASSERT(false, "Specified file is corrupted.");
        return;
    }
    if (!trailers.hashText.empty())
        m_projectHash = trailers.hashText;
    if (trailers.hasEmbeddedArchive)
    {
        const boost::filesystem::path copy = ExtractEmbeddedArchive(m_blockFile, trailers, m_metadataArchivePath);
        if (copy.empty())
        {
            LogMessage(LogError, "The metadata archive embedded in %s could not be extracted.",
                       m_blockFilePath.string().c_str());
            ZVLOG_LOCATION();
        }
        else
            m_metadataArchivePath = copy;
        // Opening rebuilds the database from the embedded archive.
        boost::system::error_code error;
        const boost::filesystem::path database = m_dbAccessor.GetPath();
        if (!database.empty() && boost::filesystem::exists(database, error))
            boost::filesystem::remove_all(database, error);
    }

    uint64_t end = trailers.indexEnd;
    const bool makerSigned = m_scrambled && !selfSigned && !customKey;
    if (trailers.hasSignatureBlock)
    {
        m_blockFile.Seek(trailers.signatureOffset);
        m_signatureBlock.Read(m_blockFile);
    }
    if (m_scrambled)
    {
        m_fileKey.fill(0);
        if (selfSigned)
            m_fileKey = GetSelfSigningFileKey();
        else if (customKey)
            // The user's key; a shorter text leaves the rest of the key zero.
            std::memcpy(m_fileKey.data(), keyText.data(), std::min(keyText.size(), m_fileKey.size()));
        else
        {
            const PublicKey makerKey = GetAuthorityPublicKey();
            const int result =
                VerifyDigestSignature(m_signatureBlock.signature, m_signatureBlock.message, makerKey) &&
                        DeriveSignedFileKey(makerKey, m_signatureBlock.privateKey, m_fileKey)
                    ? 1
                    : 0;
            if (result != 1)
            {
                m_status = PS_INVALID;
                ZVASSERT(result == 1, "Signature is broken.");
                return;
            }
        }
    }

    int32_t magicInt = 0;
    if (end >= kFirstRecordOffset + sizeof(magicInt))
    {
        m_blockFile.Seek(end - sizeof(magicInt));
        m_blockFile.ReadInt(magicInt);
    }
    if (magicInt != IO_INDEX_TABLE_DONE && !m_scrambled && !m_isMaskMode && end == m_blockFile.GetSize() &&
        RecoverAppendedIndex())
    {
        // Nothing trails the index of such a file: the rebuilt table ends it.
        end = m_blockFile.GetSize();
        m_blockFile.Seek(end - sizeof(magicInt));
        m_blockFile.ReadInt(magicInt);
    }
    if (magicInt != IO_INDEX_TABLE_DONE)
    {
        m_status = PS_CONVERSION_WAS_INTERRUPTED;
        ZVASSERT(magicInt == IO_INDEX_TABLE_DONE, "Zvg file is broken.");
        return;
    }

    uint64_t offset = 0;
    std::string region;
    Index index;
    const bool indexRead = ReadIndexRegion(m_blockFile, end, offset, region) &&
                           ParseIndexRegion(region, offset, m_scrambled ? &m_fileKey : nullptr, index) &&
                           index.blocksPerFrame ==
                               static_cast<int64_t>(BlockTree::NodesUpToLevel(GetTreeK(), m_mainHeader.pyramidHeight));
    if (!indexRead)
    {
        // The table does not fit its region, or its magic word, offset or tree differ.
        ZVASSERT(indexRead, "The file is invalid. Conversion process was interrupted.");
        m_status = PS_INVALID;
        return;
    }

    Record first;
    bool result = !index.offsets.empty() && index.offsets[0] != 0;
    if (result)
    {
        m_blockFile.Seek(index.offsets[0]);
        result = first.ReadHeader(m_blockFile) && first.ReadData(m_blockFile);
    }
    if (!result)
    {
        m_status = PS_INVALID;
        ZVASSERT(result, "Specified file is corrupted.");
        return;
    }
    if (m_scrambled)
        BlockScrambler::Scramble(first.data.get(), static_cast<size_t>(first.dataSize), m_fileKey, 0);
    const ProjectDigest digest = ComputeProjectDigest(m_firstHeader, m_mainHeader, region.data(), region.size(),
                                                      first.data.get(), static_cast<size_t>(first.dataSize));
    if (makerSigned || selfSigned)
    {
        // Self-signing covers the digest of the file as it was before the flag was
        // set, so the flag is left out of the comparison.
        FirstHeader signedHeader = m_firstHeader;
        if (selfSigned)
            signedHeader.version &= ~IO_SELF_SIGNED;
        const ProjectDigest signedDigest =
            ComputeProjectDigest(signedHeader, m_mainHeader, region.data(), region.size(), first.data.get(),
                                 static_cast<size_t>(first.dataSize));
        const int n = std::memcmp(signedDigest.data(), m_signatureBlock.message.data(), signedDigest.size());
        if (n != 0)
        {
            m_status = PS_INVALID;
            ZVASSERT(n == 0, "Signature is broken.");
            return;
        }
    }

    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    m_digest = digest;
    m_index = std::move(index);
    m_index.capacity = m_index.offsets.size();
    m_indexOverwritten = false;
    m_completeEnd = m_blockFile.GetSize();
    // The mask column is keyed by path and as long as the block index.
    m_cache.Reset(BlockCache::Images, m_index.offsets.size());
    m_cache.Reset(BlockCache::Masks, m_index.offsets.size());
    m_status = PS_VALID;
}

bool ProjectImplStandard::RecoverAppendedIndex()
{
    AppendedBlockRecovery recovery = RecoverAppendedBlocks(m_blockFile, GetTreeK(), m_mainHeader.pyramidHeight);
    if (!recovery.found)
        return false;
    // The rebuilt table goes after everything in the file, the header's time point
    // count follows it: the file then opens as any finished project does.
    const std::string name = m_blockFilePath.string();
    try
    {
        const uint64_t end = m_blockFile.GetSize();
        m_blockFile.Seek(end);
        recovery.index.indexOffset = end;
        recovery.index.Write(m_blockFile);
        if (recovery.frames != m_mainHeader.frameCount)
        {
            m_mainHeader.frameCount = recovery.frames;
            m_blockFile.Seek(FirstHeader::kEncodedLength);
            m_mainHeader.Write(m_blockFile);
        }
    }
    catch (const std::runtime_error& error)
    {
        LogMessage(LogError, "The project %s was left without an index while blocks were added, and its index "
                   "could not be rebuilt: %s", name.c_str(), error.what());
        ZVLOG_LOCATION();
        return false;
    }
    if (!m_blockFile.FlushAndCheck())
    {
        LogMessage(LogError, "The project %s was left without an index while blocks were added, and its index "
                   "could not be rebuilt: %s", name.c_str(), TQ::WriteErrorText(m_blockFile.WriteError()).c_str());
        ZVLOG_LOCATION();
        return false;
    }
    LogMessage(LogWarning,
               "The project %s was not closed after blocks were added: its index was rebuilt with %d time points "
               "(%d blocks kept after the last saved index); %d blocks of an unfinished time point were rolled back.",
               name.c_str(), recovery.frames, recovery.keptRecords, recovery.rolledBackRecords);
    return true;
}

std::string ProjectImplStandard::GetDigestText() const
{
    return Base64Encode(m_digest.data(), static_cast<unsigned int>(m_digest.size()));
}
} // namespace ProjectIO
