// A stand-in ND2 reading library, built as a loadable module, through which the
// tests check that the loader finds and calls the library's exports. Every path
// opens a 3 x 2 file of two 8-bit planes whose samples are 10 z + 3 y + x.
#include "platform/nd2sdk/Nd2ReadSdk.h"

#include <cstring>

namespace
{
int s_file = 0;

char* Copy(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}
} // namespace

extern "C"
{
__attribute__((visibility("default"))) LimFileHandle Lim_FileOpenForReadUtf8(const char*)
{
    return &s_file;
}

__attribute__((visibility("default"))) char* Lim_FileGetAttributes(LimFileHandle)
{
    return Copy(R"({"widthPx":3,"heightPx":2,"bitsPerComponentInMemory":8,"componentCount":1})");
}

__attribute__((visibility("default"))) char* Lim_FileGetMetadata(LimFileHandle)
{
    return nullptr;
}

__attribute__((visibility("default"))) uint32_t Lim_FileGetCoordSize(LimFileHandle)
{
    return 1;
}

__attribute__((visibility("default"))) uint32_t Lim_FileGetCoordInfo(LimFileHandle, uint32_t, char* type,
                                                                      size_t maxTypeSize)
{
    std::strncpy(type, "ZStackLoop", maxTypeSize - 1);
    return 2;
}

__attribute__((visibility("default"))) int32_t Lim_FileGetImageData(LimFileHandle, uint32_t seqIndex,
                                                                     LimPicture* picture)
{
    auto* bytes = static_cast<uint8_t*>(picture->imageData);
    for (uint32_t y = 0; y < picture->height; ++y)
        for (uint32_t x = 0; x < picture->width; ++x)
            bytes[y * picture->widthBytes + x] = static_cast<uint8_t>(10 * seqIndex + 3 * y + x);
    return 0;
}

__attribute__((visibility("default"))) size_t Lim_InitPicture(LimPicture* picture, uint32_t width, uint32_t height,
                                                              uint32_t bitsPerComponent, uint32_t components)
{
    picture->width = width;
    picture->height = height;
    picture->bitsPerComponent = bitsPerComponent;
    picture->componentCount = components;
    picture->widthBytes = (width * components + 3) & ~size_t(3);
    picture->size = picture->widthBytes * height;
    picture->imageData = new uint8_t[picture->size]();
    return picture->size;
}

__attribute__((visibility("default"))) void Lim_DestroyPicture(LimPicture* picture)
{
    delete[] static_cast<uint8_t*>(picture->imageData);
    picture->imageData = nullptr;
}

__attribute__((visibility("default"))) void Lim_FileFreeString(char* text)
{
    delete[] text;
}

__attribute__((visibility("default"))) void Lim_FileClose(LimFileHandle)
{
}
}
