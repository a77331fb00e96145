#pragma once

#include "platform/nd2sdk/Nd2ReadSdk.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A scripted ND2 library for tests: every path but the refused ones opens the one
// described file. It records the sequence indices decoded and counts what is still
// held (files, texts, pictures), so a test sees leaks and double releases.
class FakeNd2ReadSdk final : public Nd2ReadSdk
{
public:
    // The file every open returns.
    std::string attributes = R"({"widthPx":0,"heightPx":0,"bitsPerComponentInMemory":8,"componentCount":1})";
    // Null metadata when empty.
    std::string metadata;
    // The loops in the library's order: type name and point count.
    std::vector<std::pair<std::string, uint32_t>> loops;
    // The byte at (row, byte of the row) of the image of a sequence index.
    std::function<uint8_t(uint32_t seqIndex, uint32_t row, size_t byte)> pixel = [](uint32_t, uint32_t, size_t) {
        return uint8_t(0);
    };
    // Paths that do not open.
    std::vector<std::string> refused;
    // Sequence indices whose decoding fails.
    std::vector<uint32_t> failingIndices;

    // What the reader did.
    std::vector<uint32_t> decoded;
    std::vector<std::string> openedPaths;
    int openFiles = 0;
    int heldTexts = 0;
    int heldPictures = 0;

    LimFileHandle Lim_FileOpenForReadUtf8(const char* path) override;
    char* Lim_FileGetAttributes(LimFileHandle file) override;
    char* Lim_FileGetMetadata(LimFileHandle file) override;
    uint32_t Lim_FileGetCoordSize(LimFileHandle file) override;
    uint32_t Lim_FileGetCoordInfo(LimFileHandle file, uint32_t coord, char* type, size_t maxTypeSize) override;
    int32_t Lim_FileGetImageData(LimFileHandle file, uint32_t seqIndex, LimPicture* picture) override;
    size_t Lim_InitPicture(LimPicture* picture, uint32_t width, uint32_t height, uint32_t bitsPerComponent,
                           uint32_t components) override;
    void Lim_DestroyPicture(LimPicture* picture) override;
    void Lim_FileFreeString(char* text) override;
    void Lim_FileClose(LimFileHandle file) override;

private:
    char* CopyText(const std::string& text);
    int m_fileToken = 0;
};
