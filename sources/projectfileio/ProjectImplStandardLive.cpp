#include "projectfileio/ProjectImplStandard.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

namespace ProjectIO
{
void ProjectImplStandard::ReserveTimepoints(int frames, int pyramidHeight)
{
    m_index.Reserve(GetTreeK(), frames, pyramidHeight);
    m_cache.Grow(m_index.offsets.size());
}

MainHeader ProjectImplStandard::GetMainHeader()
{
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    return m_mainHeader;
}

void ProjectImplStandard::OverwriteMainHeader(const MainHeader& header)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    m_mainHeader = header;
    ReserveTimepoints(header.frameCount, header.pyramidHeight);
    if (!m_blockFile.Valid())
        return;
    const size_t position = m_blockFile.Tell();
    m_blockFile.Seek(FirstHeader::kEncodedLength);
    m_mainHeader.Write(m_blockFile);
    m_blockFile.Flush();
    m_blockFile.Seek(position);
}

void ProjectImplStandard::CopyTimepointEntries(int from, int to)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    if (from < 0 || to < 0)
        return;
    ReserveTimepoints(to + 1, m_mainHeader.pyramidHeight);
    for (int path = 0; path < m_index.blocksPerFrame; ++path)
        m_index.SetOffset(to, path, m_index.GetOffset(from, path));
    m_indexChanged = true;
}

bool ProjectImplStandard::IsUnconverted() const
{
    return !m_isMaskMode && m_status == PS_INVALID && m_blockFile.Valid() && m_blockFile.GetSize() == 0;
}

bool ProjectImplStandard::ReopenConverted()
{
    if (m_status != PS_CONVERSION_DONE || m_isMaskMode)
        return false;
    Wait();
    TQ::FileHandle file =
        TQ::FileSystem::OpenFile(m_blockFilePath, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        LogMessage(LogError, "The converted project %s could not be opened again to take more time points.",
                   m_blockFilePath.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        m_blockFile = file;
    }
    OpenBlockFile(std::string());
    return m_status == PS_VALID;
}
} // namespace ProjectIO
