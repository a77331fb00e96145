#include "platform/nd2sdk/Nd2ReadSdk.h"

#include "platform/sharedlibrary/LoadedVendorLibrary.h"

namespace
{
// The library's exports, C functions of these signatures.
extern "C"
{
using OpenFn = LimFileHandle (*)(const char*);
using TextFn = char* (*)(LimFileHandle);
using CoordSizeFn = uint32_t (*)(LimFileHandle);
using CoordInfoFn = uint32_t (*)(LimFileHandle, uint32_t, char*, size_t);
using ImageDataFn = int32_t (*)(LimFileHandle, uint32_t, LimPicture*);
using InitPictureFn = size_t (*)(LimPicture*, uint32_t, uint32_t, uint32_t, uint32_t);
using DestroyPictureFn = void (*)(LimPicture*);
using FreeStringFn = void (*)(char*);
using CloseFn = void (*)(LimFileHandle);
}

class LoadedNd2ReadSdk final : public LoadedVendorLibrary<Nd2ReadSdk>
{
public:
    using LoadedVendorLibrary::LoadedVendorLibrary;

    void ResolveExports(ExportTable& get)
    {
        get(m_open, "Lim_FileOpenForReadUtf8");
        get(m_attributes, "Lim_FileGetAttributes");
        get(m_metadata, "Lim_FileGetMetadata");
        get(m_coordSize, "Lim_FileGetCoordSize");
        get(m_coordInfo, "Lim_FileGetCoordInfo");
        get(m_imageData, "Lim_FileGetImageData");
        get(m_initPicture, "Lim_InitPicture");
        get(m_destroyPicture, "Lim_DestroyPicture");
        get(m_freeString, "Lim_FileFreeString");
        get(m_close, "Lim_FileClose");
    }

    LimFileHandle Lim_FileOpenForReadUtf8(const char* path) override { return m_open(path); }
    char* Lim_FileGetAttributes(LimFileHandle file) override { return m_attributes(file); }
    char* Lim_FileGetMetadata(LimFileHandle file) override { return m_metadata(file); }
    uint32_t Lim_FileGetCoordSize(LimFileHandle file) override { return m_coordSize(file); }
    uint32_t Lim_FileGetCoordInfo(LimFileHandle file, uint32_t coord, char* type, size_t maxTypeSize) override
    {
        return m_coordInfo(file, coord, type, maxTypeSize);
    }
    int32_t Lim_FileGetImageData(LimFileHandle file, uint32_t seqIndex, LimPicture* picture) override
    {
        return m_imageData(file, seqIndex, picture);
    }
    size_t Lim_InitPicture(LimPicture* picture, uint32_t width, uint32_t height, uint32_t bitsPerComponent,
                           uint32_t components) override
    {
        return m_initPicture(picture, width, height, bitsPerComponent, components);
    }
    void Lim_DestroyPicture(LimPicture* picture) override { m_destroyPicture(picture); }
    void Lim_FileFreeString(char* text) override { m_freeString(text); }
    void Lim_FileClose(LimFileHandle file) override { m_close(file); }

private:
    OpenFn m_open = nullptr;
    TextFn m_attributes = nullptr;
    TextFn m_metadata = nullptr;
    CoordSizeFn m_coordSize = nullptr;
    CoordInfoFn m_coordInfo = nullptr;
    ImageDataFn m_imageData = nullptr;
    InitPictureFn m_initPicture = nullptr;
    DestroyPictureFn m_destroyPicture = nullptr;
    FreeStringFn m_freeString = nullptr;
    CloseFn m_close = nullptr;
};
} // namespace

std::shared_ptr<Nd2ReadSdk> LoadNd2ReadSdk(const std::string& libraryPath)
{
    return LoadVendorLibrary<LoadedNd2ReadSdk>(libraryPath, MissingNd2ReadSdk);
}
