#include "projectfileio/ProjectImplStandard.h"

#include "misc/SHA256.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/CustomKeyFile.h"
#include "projectfileio/Record.h"
#include "projectfileio/SigningKeys.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <algorithm>
#include <stdexcept>

namespace ProjectIO
{
namespace
{
TQ::FileHandle OpenArchive(const boost::filesystem::path& path)
{
    return TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
}

// The whole archive; false when it cannot be read.
bool ReadArchive(const TQ::FileHandle& zipfile, std::string& bytes)
{
    bytes.assign(zipfile.GetSize(), '\0');
    zipfile.Seek(0);
    return bytes.empty() || zipfile.Read(bytes.data(), bytes.size());
}
} // namespace

bool ProjectImplStandard::CheckRewritable()
{
    // Every record is read before anything changes, so a damaged file is refused
    // whole instead of being left half scrambled.
    bool result = m_blockFile.Valid() && m_status == PS_VALID && !m_scrambled &&
                  !(m_firstHeader.version & (HAS_EMBEDDED_ZVM | HAS_FULL_HASH));
    if (result)
    {
        const uint64_t size = m_blockFile.GetSize();
        int32_t magic = 0;
        uint64_t offset = 0;
        result = size >= kFirstRecordOffset + Index::kTailLength;
        if (result)
        {
            m_blockFile.Seek(size - Index::kTailLength);
            result = m_blockFile.ReadUInt64(offset) && m_blockFile.ReadInt(magic) && magic == IO_INDEX_TABLE_DONE &&
                     offset == m_index.indexOffset;
        }
    }
    for (int t = 0; result && t < m_mainHeader.frameCount; ++t)
        for (int p = 0; result && p < m_index.blocksPerFrame; ++p)
        {
            Record record;
            m_blockFile.Seek(m_index.GetOffset(t, p));
            result = record.ReadHeader(m_blockFile) && record.ReadData(m_blockFile);
        }
    if (!result)
    {
        m_status = PS_INVALID;
        ZVASSERT(result, "Specified file is corrupted.");
    }
    return result;
}

bool ProjectImplStandard::RewriteContents(const FileKey& key)
{
    const uint64_t size = m_blockFile.GetSize();
    uint64_t indexOffset = 0;
    m_blockFile.Seek(size - Index::kTailLength);
    m_blockFile.ReadUInt64(indexOffset);
    std::string region(size - indexOffset, '\0');
    m_blockFile.Seek(indexOffset);
    bool result = m_blockFile.Read(region.data(), region.size());

    m_fileKey = key;
    m_scrambled = true;
    if (result)
    {
        ScrambleWithFileKey(region.data(), region.size() - Index::kTailLength, m_fileKey, 0, true);
        m_blockFile.Seek(indexOffset);
        result = m_blockFile.Write(region.data(), region.size());
    }
    for (int t = 0; result && t < m_mainHeader.frameCount; ++t)
        for (int p = 0; result && p < m_index.blocksPerFrame; ++p)
        {
            const uint64_t offset = m_index.GetOffset(t, p);
            Record record;
            m_blockFile.Seek(offset);
            result = record.ReadHeader(m_blockFile) && record.ReadData(m_blockFile);
            if (!result)
                break;
            ScrambleWithFileKey(record.data.get(), static_cast<size_t>(record.dataSize), m_fileKey, p, true);
            m_blockFile.Seek(offset);
            result = record.Write(m_blockFile);
        }
    m_blockFile.Flush();
    if (!result)
    {
        m_status = PS_INVALID;
        ZVASSERT(result, "Specified file is corrupted.");
    }
    return result;
}

bool ProjectImplStandard::Seal(int32_t flag, const FileKey& key, const SignatureBlock& signature,
                               const std::string* archive)
{
    try
    {
        if (!CheckRewritable())
            return false;
        const uint64_t end = m_blockFile.GetSize();
        m_firstHeader.version |= flag;
        if (archive)
            m_firstHeader.version |= HAS_EMBEDDED_ZVM | HAS_FULL_HASH;
        m_blockFile.Seek(0);
        m_firstHeader.Write(m_blockFile);
        if (!RewriteContents(key))
            return false;
        if (!HasSignatureBlock(m_firstHeader.version))
            return true;

        m_blockFile.Seek(end);
        signature.Write(m_blockFile);
        m_signatureBlock = signature;
        if (archive)
        {
            bool result = WriteEmbeddedArchive(m_blockFile, *archive);
            m_blockFile.Flush();
            const std::string hash = result ? sha256(m_blockFile, m_blockFile.GetSize()) : std::string();
            m_blockFile.Seek(m_blockFile.GetSize());
            result = !hash.empty() && WriteFullHashBlock(m_blockFile, hash);
            m_blockFile.Flush();
            if (!result)
            {
                m_status = PS_INVALID;
                ZVASSERT(result, "Can not write file %s", m_blockFilePath.string().c_str());
                return false;
            }
            m_projectHash = hash;
            m_projectHash.resize(BlockFileTrailers::kFullHashLength, '\0');
        }
        m_blockFile.Flush();
        return true;
    }
    catch (const std::runtime_error& error)
    {
        m_status = PS_INVALID;
        ErrorMessage("Sealing %s failed: %s", m_blockFilePath.string().c_str(), error.what());
        ZVLOG_LOCATION();
        return false;
    }
}

bool ProjectImplStandard::SelfSign()
{
    std::string archive;
    boost::filesystem::path backup = m_metadataArchivePath;
    backup.replace_extension(".bak");
    TQ::FileHandle zipfile = OpenArchive(m_metadataArchivePath);
    if (!zipfile.Valid())
        zipfile = OpenArchive(backup);
    ZVASSERT(zipfile.Valid(), "Can not open file %s", m_metadataArchivePath.string().c_str());
    const bool zipfileValid = zipfile.Valid() && ReadArchive(zipfile, archive);

    SignatureBlock block;
    block.message = m_digest;
    return Seal(IO_SELF_SIGNED, GetSelfSigningFileKey(), block, zipfileValid ? &archive : nullptr);
}

bool ProjectImplStandard::ApplySignature(const std::string& fileKeyText, const ExpandedPrivateKey& privateKey,
                                         const std::string& signatureText)
{
    SignatureBlock block;
    FileKey key{};
    if (fileKeyText.size() < key.size() || signatureText.size() < block.signature.size())
    {
        LogMessage(LogError, "The file key or the signature is too short; %s is not signed.",
                   m_blockFilePath.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    std::string archive;
    TQ::FileHandle zipfile = OpenArchive(m_metadataArchivePath);
    ZVASSERT(zipfile.Valid(), "Can not open file %s", m_metadataArchivePath.string().c_str());
    const bool zipfileValid = zipfile.Valid() && ReadArchive(zipfile, archive);

    std::copy_n(fileKeyText.begin(), key.size(), key.begin());
    block.message = m_digest;
    block.privateKey = privateKey;
    std::copy_n(signatureText.begin(), block.signature.size(), block.signature.begin());
    return Seal(IO_SIGNED, key, block, zipfileValid ? &archive : nullptr);
}

bool ProjectImplStandard::EncryptWithCustomKey()
{
    const bool encryptionKeyFileExists = CustomKeyFileExists();
    if (!encryptionKeyFileExists)
    {
        ZVASSERT(encryptionKeyFileExists, "The encryption key file is missing.");
        return false;
    }
    std::string bytes;
    const bool isKeyValid = ReadCustomKeyFile(bytes) && bytes.size() == kCustomKeyLength;
    if (!isKeyValid)
    {
        // A key of any other length would leave the project readable with a key
        // that differs from the user's file, so nothing is changed.
        ZVASSERT(isKeyValid, "The encryption key is invalid.");
        return false;
    }
    FileKey key{};
    std::copy_n(bytes.begin(), key.size(), key.begin());
    std::fill(bytes.begin(), bytes.end(), '\0');
    return Seal(IO_SIGNED_CUSTOM_KEY, key, SignatureBlock(), nullptr);
}
} // namespace ProjectIO
