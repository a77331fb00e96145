#include "platform/nd2sdk/Nd2ReadSdk.h"

#include "platform/sharedlibrary/MissingVendorLibrary.h"

namespace
{
// Without the library no file opens; the other calls are never reached with a file
// but answer harmlessly all the same.
class MissingNd2ReadSdkImpl final : public MissingVendorLibrary<Nd2ReadSdk>
{
public:
    using MissingVendorLibrary::MissingVendorLibrary;

    LimFileHandle Lim_FileOpenForReadUtf8(const char*) override { return nullptr; }
    char* Lim_FileGetAttributes(LimFileHandle) override { return nullptr; }
    char* Lim_FileGetMetadata(LimFileHandle) override { return nullptr; }
    uint32_t Lim_FileGetCoordSize(LimFileHandle) override { return 0; }
    uint32_t Lim_FileGetCoordInfo(LimFileHandle, uint32_t, char* type, size_t maxTypeSize) override
    {
        if (type != nullptr && maxTypeSize > 0)
            type[0] = '\0';
        return 0;
    }
    int32_t Lim_FileGetImageData(LimFileHandle, uint32_t, LimPicture*) override { return -1; }
    size_t Lim_InitPicture(LimPicture* picture, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        if (picture != nullptr)
            *picture = LimPicture{};
        return 0;
    }
    void Lim_DestroyPicture(LimPicture*) override {}
    void Lim_FileFreeString(char*) override {}
    void Lim_FileClose(LimFileHandle) override {}
};
} // namespace

std::shared_ptr<Nd2ReadSdk> MissingNd2ReadSdk(const std::string& reason)
{
    return std::make_shared<MissingNd2ReadSdkImpl>(reason);
}
