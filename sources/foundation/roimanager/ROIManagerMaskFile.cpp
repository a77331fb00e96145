#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/ByteWriter.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <vector>

// Mask blocks on their way to the mask file: a record reserved for each new block
// (tag, four header integers, zero payload, closing tag) and later saves of the
// block's voxels over that payload. Every write of these jobs holds
// m_maskFileMutex; the append queue and the pending-save count m_queueMutex.

namespace
{
constexpr char kRecordTag[4] = {'f', 'v', 'g', 'u'};
constexpr char kRecordEndTag[4] = {'i', 'x', 'h', 'F'};
constexpr int32_t kMaskRecordKind = 2;
// How long a save waits between looks at the append queue when nobody signals it.
constexpr auto kAppendPoll = std::chrono::milliseconds(200);

TQ::FileHandle OpenForUpdate(const std::string& path)
{
    if (path.empty())
        return TQ::FileHandle();
    // Never through a link someone placed at the mask file's name.
    std::string why;
    return TQ::FileSystem::OpenOwnFile(path, TQ::IFile::FILE_READ_UPDATE, why);
}
} // namespace

IMaskBlockFile* ROIManager::OwnMaskFile() const
{
    IRoiProject* project = OwnProject();
    return project ? project->GetMaskBlockFile() : nullptr;
}

uint16_t ROIManager::GetPendingMaskSaves()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_pendingMaskSaves;
}

void ROIManager::AppendMaskBlock(int blockId, uint64_t offset, uint64_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_appendQueue.push_back({blockId, offset, false});
    }
    IMaskBlockFile* file = OwnMaskFile();
    const std::string path = file ? file->GetPath() : std::string();
    m_taskManager->PushBack(
        new Task([this, size, path, file](Task::OnComplete&) { RunAppendJob(size, path, file); }));
}

void ROIManager::RunAppendJob(uint64_t size, const std::string& path, IMaskBlockFile* file)
{
    // The oldest entry no other job has taken; every append of one file has the same size.
    AppendEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        const auto open = std::find_if(m_appendQueue.begin(), m_appendQueue.end(),
                                       [](const AppendEntry& queued) { return !queued.claimed; });
        if (open == m_appendQueue.end())
            return;
        open->claimed = true;
        entry = *open;
    }
    {
        std::lock_guard<std::mutex> fileLock(m_maskFileMutex);
        try
        {
            TQ::FileHandle handle = OpenForUpdate(path);
            if (!handle.Valid())
                LogMessage(LogError, "The mask file \"%s\" cannot be opened; block %d is not appended.", path.c_str(),
                           entry.blockId);
            else if (size > uint64_t(std::numeric_limits<int32_t>::max()))
                LogMessage(LogError, "Mask block %d would hold %llu bytes, more than a record can; it is not appended.",
                           entry.blockId, static_cast<unsigned long long>(size));
            else
            {
                const std::vector<char> zeros(size, 0);
                handle.Seek(entry.offset);
                bool written = handle.Write(kRecordTag, sizeof(kRecordTag));
                if (written)
                {
                    uint8_t header[16];
                    TQ::ByteWriter writer(header, sizeof(header));
                    writer.I32(int32_t(size));
                    writer.I32(0);
                    writer.I32(entry.blockId);
                    writer.I32(kMaskRecordKind);
                    TQSerialisation::WriteEncoded(handle, header, TQSerialisation::Primitive::Int);
                    written = handle.Write(zeros.data(), zeros.size());
                }
                if (written)
                    written = handle.Write(kRecordEndTag, sizeof(kRecordEndTag));
                if (written)
                    handle.Flush();
                ZVASSERT(written, "Failed to append to mask file");
                LogMessage(LogInfo, "Block %d is appended to the .zvk file", entry.blockId);
                LogMessage(LogInfo, "Appending mask index to end of the file, after block %d.", entry.blockId);
                if (file)
                    file->AppendIndex(false);
            }
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "Mask block %d could not be appended to the mask file: %s", entry.blockId,
                       error.what());
        }
    }
    // Only now may a save of this block write: its record exists.
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        const auto done = std::find_if(m_appendQueue.begin(), m_appendQueue.end(), [&entry](const AppendEntry& q) {
            return q.claimed && q.blockId == entry.blockId && q.offset == entry.offset;
        });
        if (done != m_appendQueue.end())
            m_appendQueue.erase(done);
    }
    m_appendDone.notify_all();
}

void ROIManager::SaveMaskBlock(int blockId, bool async)
{
    LogMessage(LogInfo, async ? "saving mask block %d, Async" : "saving mask block %d, Sync", blockId);
    IMaskBlockFile* file = OwnMaskFile();
    if (!file)
    {
        LogMessage(LogError, "Mask block %d cannot be saved: the project has no mask file.", blockId);
        return;
    }
    Raster voxels;
    const uint64_t payloadSize = file->GetPayloadSize();
    const uint64_t payloadOffset = file->GetPayloadOffset(blockId);
    bool usable = file->ReadBlockVoxels(blockId, voxels);
    if (usable && (voxels.GetDataType() != Raster::R16 || voxels.GetDataSize() != payloadSize || !voxels.Valid()))
    {
        // Writing more than the record holds would overwrite the next record.
        LogMessage(LogError, "Mask block %d holds %llu bytes of voxels but its record %llu; it is not saved.",
                   blockId, static_cast<unsigned long long>(voxels.GetDataSize()),
                   static_cast<unsigned long long>(payloadSize));
        usable = false;
    }
    if (usable && payloadOffset < sizeof(kRecordTag) + 16)
    {
        LogMessage(LogError, "Mask block %d has no record in the mask file; it is not saved.", blockId);
        usable = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        ++m_pendingMaskSaves;
    }
    MaskSave save{std::make_shared<const Raster>(voxels), blockId, file->GetPath(), payloadOffset, usable};
    if (async)
    {
        m_taskManager->PushBack(MakeSaveTask(std::move(save), true));
        return;
    }
    std::unique_ptr<Task> now(MakeSaveTask(std::move(save), false));
    now->Run();
    now->RunOnComplete();
}

// A save on the pool must not hold its worker while appends wait in the pool
// behind it: after one wait it goes to the back of the pool, behind them.
Task* ROIManager::MakeSaveTask(MaskSave save, bool yieldToAppends)
{
    return new Task([this, save, yieldToAppends](Task::OnComplete& complete) {
        if (save.usable && !WaitForAppends(yieldToAppends))
        {
            m_taskManager->PushBack(MakeSaveTask(save, true));
            return;
        }
        const bool saved = save.usable && WriteMaskPayload(*save.voxels, save.blockId, save.path, save.payloadOffset);
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            --m_pendingMaskSaves;
        }
        const int blockId = save.blockId;
        complete = [this, blockId, saved]() { FinishMaskSave(blockId, saved); };
    });
}

bool ROIManager::WaitForAppends(bool once)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (once)
        return m_appendDone.wait_for(lock, kAppendPoll, [this] { return m_appendQueue.empty(); });
    while (!m_appendQueue.empty())
        m_appendDone.wait_for(lock, kAppendPoll);
    return true;
}

bool ROIManager::WriteMaskPayload(const Raster& voxels, int blockId, const std::string& path, uint64_t payloadOffset)
{
    std::lock_guard<std::mutex> fileLock(m_maskFileMutex);
    TQ::FileHandle handle = OpenForUpdate(path);
    if (!handle.Valid())
    {
        LogMessage(LogError, "The mask file \"%s\" cannot be opened; mask block %d is not saved.", path.c_str(),
                   blockId);
        return false;
    }
    handle.Seek(payloadOffset);
    const bool saved = handle.Write(reinterpret_cast<const char*>(voxels.GetData()), voxels.GetDataSize());
    if (!saved)
        LogMessage(LogInfo, "Failed saving mask block %d", blockId);
    handle.Flush();
    return saved;
}

void ROIManager::FinishMaskSave(int blockId, bool saved)
{
    if (saved)
        LogMessage(LogInfo, "Mask raster %d saved.", blockId);
    IMaskBlockFile* file = OwnMaskFile();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (file)
        file->SetIsSaving(m_pendingMaskSaves != 0);
}

void ROIManager::FlushMaskBlocks()
{
    IMaskBlockFile* file = OwnMaskFile();
    if (!file)
        return;
    file->AppendIndex(true);
    for (int id = file->GetNextBlockToSave(); id != -1; id = file->GetNextBlockToSave())
        SaveMaskBlock(id, false);
}

void ROIManager::ReleaseMaskFile()
{
    m_stopping = true;
    FlushMaskBlocks();
    m_taskManager->WaitUntilIdle();
}

void ROIManager::DetachHost()
{
    ReleaseMaskFile();
    m_core = nullptr;
}
