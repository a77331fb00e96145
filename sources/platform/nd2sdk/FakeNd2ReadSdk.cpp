#include "platform/nd2sdk/FakeNd2ReadSdk.h"

#include <algorithm>
#include <cstring>

LimFileHandle FakeNd2ReadSdk::Lim_FileOpenForReadUtf8(const char* path)
{
    openedPaths.push_back(path != nullptr ? path : "");
    if (path == nullptr || std::find(refused.begin(), refused.end(), path) != refused.end())
        return nullptr;
    ++openFiles;
    return &m_fileToken;
}

char* FakeNd2ReadSdk::CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    ++heldTexts;
    return copy;
}

char* FakeNd2ReadSdk::Lim_FileGetAttributes(LimFileHandle)
{
    return CopyText(attributes);
}

char* FakeNd2ReadSdk::Lim_FileGetMetadata(LimFileHandle)
{
    return metadata.empty() ? nullptr : CopyText(metadata);
}

uint32_t FakeNd2ReadSdk::Lim_FileGetCoordSize(LimFileHandle)
{
    return static_cast<uint32_t>(loops.size());
}

uint32_t FakeNd2ReadSdk::Lim_FileGetCoordInfo(LimFileHandle, uint32_t coord, char* type, size_t maxTypeSize)
{
    if (coord >= loops.size() || type == nullptr || maxTypeSize == 0)
        return 0;
    const std::string& name = loops[coord].first;
    const size_t n = std::min(name.size(), maxTypeSize - 1);
    std::memcpy(type, name.data(), n);
    type[n] = '\0';
    return loops[coord].second;
}

int32_t FakeNd2ReadSdk::Lim_FileGetImageData(LimFileHandle, uint32_t seqIndex, LimPicture* picture)
{
    decoded.push_back(seqIndex);
    if (std::find(failingIndices.begin(), failingIndices.end(), seqIndex) != failingIndices.end())
        return -1;
    auto* bytes = static_cast<uint8_t*>(picture->imageData);
    for (uint32_t row = 0; row < picture->height; ++row)
        for (size_t byte = 0; byte < picture->widthBytes; ++byte)
            bytes[row * picture->widthBytes + byte] = pixel(seqIndex, row, byte);
    return 0;
}

size_t FakeNd2ReadSdk::Lim_InitPicture(LimPicture* picture, uint32_t width, uint32_t height,
                                       uint32_t bitsPerComponent, uint32_t components)
{
    const size_t bytesPerComponent = (bitsPerComponent + 7) / 8;
    picture->width = width;
    picture->height = height;
    picture->bitsPerComponent = bitsPerComponent;
    picture->componentCount = components;
    picture->widthBytes = (width * bytesPerComponent * components + 3) & ~size_t(3);
    picture->size = picture->widthBytes * height;
    picture->imageData = new uint8_t[std::max<size_t>(picture->size, 1)]();
    ++heldPictures;
    return picture->size;
}

void FakeNd2ReadSdk::Lim_DestroyPicture(LimPicture* picture)
{
    delete[] static_cast<uint8_t*>(picture->imageData);
    picture->imageData = nullptr;
    --heldPictures;
}

void FakeNd2ReadSdk::Lim_FileFreeString(char* text)
{
    delete[] text;
    --heldTexts;
}

void FakeNd2ReadSdk::Lim_FileClose(LimFileHandle)
{
    --openFiles;
}
