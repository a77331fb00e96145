#include "capture/ImageFiles.h"

#include "capture/ImageEncoding.h"
#include "capture/SingleSliceCheck.h"
#include "foundation/voxels/TiffWriter.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"

#include <functional>
#include <utility>

namespace
{
void RunInBackground(std::function<void()> job)
{
    TaskManager::GetInstance().PushFront(new Task([job = std::move(job)](Task::OnComplete&) { job(); }));
}

void RunNowOrInBackground(bool async, std::function<void()> job)
{
    if (async)
        RunInBackground(std::move(job));
    else
        job();
}

// Writes the encoded bytes; nothing when the encoder made none or the file cannot be
// opened, so that no empty or broken picture file is left behind.
void WriteEncoded(const std::string& path, TQ::Location::Type location, const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return;
    TQ::FileHandle file = TQ::FileSystem::OpenFileByName(path.c_str(), TQ::IFile::FILE_WRITE, location);
    if (!file.Valid())
    {
        LogMessage(LogWarning, "The picture %s was not written: the file cannot be opened", path.c_str());
        return;
    }
    if (!file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        LogMessage(LogWarning, "The picture %s was not written whole", path.c_str());
}

void SaveTiffNow(const Raster& r, int32_t channels, const uint8_t* mask, const std::string& path)
{
    if (!r.GetData())
        return;
    const glm::ivec3 size = r.GetSize();
    const int bytesPerVoxel = int(r.GetBytesPerVoxel());
    const std::wstring widePath = StringToPath(path).wstring();
    if (mask)
        SaveTiffChannels(r.GetData(), size.x, size.y, bytesPerVoxel, channels, *mask, widePath);
    else
        SaveTiff(r.GetData(), size.x, size.y, bytesPerVoxel, channels, widePath);
}
} // namespace

void WriteJpegFile(Raster r, std::string path, TQ::Location::Type location, uint8_t quality)
{
    CheckSingleSlice(r);
    RunInBackground([r, path, location, quality]() {
        WriteEncoded(path, location, Raster2JPEG(r, quality));
    });
}

void WritePngFile(Raster r, std::string path, TQ::Location::Type location, bool async)
{
    CheckSingleSlice(r);
    RunNowOrInBackground(async, [r, path, location]() {
        WriteEncoded(path, location, Raster2PNG(r));
    });
}

void WriteTiffFile(Raster r, int32_t channels, std::string path, bool async)
{
    CheckSingleSlice(r);
    RunNowOrInBackground(async, [r, channels, path]() { SaveTiffNow(r, channels, nullptr, path); });
}

void WriteTiffFile(Raster r, int32_t channels, std::vector<int> channelList, std::string path, bool async)
{
    CheckSingleSlice(r);
    const uint8_t mask = TiffChannelMask(channelList);
    RunNowOrInBackground(async, [r, channels, mask, path]() { SaveTiffNow(r, channels, &mask, path); });
}

uint8_t TiffChannelMask(const std::vector<int>& channelList)
{
    uint32_t sum = 0;
    for (const int c : channelList)
        sum += 1u << (unsigned(c) % 32u);
    return uint8_t(sum & 0xFFu);
}
