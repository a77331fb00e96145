#pragma once

#include "capture/PictureDecoding.h"
#include "datalibraries/CardRecord.h"
#include "foundation/voxels/FormatTestWriters.h"
#include "misc/Base64.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZvTest
{
// An 8-bit RGB PNG written by libpng: every sample is fill, but the top row's first
// pixel, which is (255, 0, 0).
inline void WriteSlidePng(const boost::filesystem::path& path, uint32_t width, uint32_t height, uint8_t fill = 200)
{
    boost::filesystem::create_directories(path.parent_path());
    std::vector<Bytes> rows(height, Bytes(size_t(width) * 3, fill));
    rows[0][0] = 255;
    rows[0][1] = 0;
    rows[0][2] = 0;
    WritePNG(path, width, height, 2, 8, rows);
}

inline std::string SlideFileBytes(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Base64Of(const std::string& bytes)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

// A ".zvc" file holding one card whose full picture and thumbnail are the given PNG
// files' bytes.
inline void WriteSlideCard(const boost::filesystem::path& path, const std::string& fullPng,
                           const std::string& thumbnailPng, const std::string& project = "brain",
                           const std::string& attached = "")
{
    boost::filesystem::create_directories(path.parent_path());
    CardRecord card;
    card.m_projectName = project;
    card.m_imageDataFull = Base64Of(fullPng);
    card.m_imageDataThumbnail = Base64Of(thumbnailPng);
    card.m_hasPose = true;
    card.m_has_2 = !attached.empty();
    card.m_projectName_2 = attached.empty() ? "\n" : attached;
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    TQSerialisation::WriteCardRecord(file, card);
    file.Flush();
}

inline DecodedPicture DecodeSlide(const std::string& bytes)
{
    return DecodePng(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}
} // namespace ZvTest
