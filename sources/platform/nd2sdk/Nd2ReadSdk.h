#pragma once

#include "platform/sharedlibrary/VendorLibrary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One decoded image as the ND2 reading library hands it out: rows of width x bytes
// per pixel, each rounded up to a multiple of 4 bytes, top row first, components
// interleaved per pixel.
struct LimPicture
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerComponent = 0;
    uint32_t componentCount = 0;
    // Bytes from one row to the next.
    size_t widthBytes = 0;
    // Bytes of the whole buffer.
    size_t size = 0;
    void* imageData = nullptr;
};

using LimFileHandle = void*;

// What the engine uses of the ND2 reading library "Nd2ReadSdk": open a file, read its
// attribute and metadata texts (JSON), list its acquisition loops and decode one
// image per sequence index. Three kinds stand behind it: the library loaded from the
// path the settings name, a stand-in that reports the library missing, and a
// scripted one for tests.
class Nd2ReadSdk : public VendorLibrary
{
public:
    static constexpr const char* kLibraryName = "Nd2ReadSdk";

    // The open file, or null when the file cannot be opened.
    virtual LimFileHandle Lim_FileOpenForReadUtf8(const char* path) = 0;
    // JSON texts, released with Lim_FileFreeString; the metadata may be null.
    virtual char* Lim_FileGetAttributes(LimFileHandle file) = 0;
    virtual char* Lim_FileGetMetadata(LimFileHandle file) = 0;
    // Number of acquisition loops.
    virtual uint32_t Lim_FileGetCoordSize(LimFileHandle file) = 0;
    // The loop's number of points; writes its type name ("TimeLoop", "ZStackLoop", ...)
    // into the buffer of the given capacity.
    virtual uint32_t Lim_FileGetCoordInfo(LimFileHandle file, uint32_t coord, char* type, size_t maxTypeSize) = 0;
    // Decodes the image of the sequence index into the picture; 0 on success.
    virtual int32_t Lim_FileGetImageData(LimFileHandle file, uint32_t seqIndex, LimPicture* picture) = 0;
    // Allocates the picture's buffer for one image; returns its byte size.
    virtual size_t Lim_InitPicture(LimPicture* picture, uint32_t width, uint32_t height, uint32_t bitsPerComponent,
                                   uint32_t components) = 0;
    virtual void Lim_DestroyPicture(LimPicture* picture) = 0;
    virtual void Lim_FileFreeString(char* text) = 0;
    virtual void Lim_FileClose(LimFileHandle file) = 0;
};

// The library at the path, or (when it cannot be loaded or lacks a function) the
// missing stand-in that says why.
std::shared_ptr<Nd2ReadSdk> LoadNd2ReadSdk(const std::string& libraryPath);
// The stand-in that reports the library missing, with the reason given.
std::shared_ptr<Nd2ReadSdk> MissingNd2ReadSdk(const std::string& reason);
