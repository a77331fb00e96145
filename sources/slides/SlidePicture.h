#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <boost/filesystem/path.hpp>

#include <string>

// The pictures behind the slides: reading a PNG file whole, framing it for the
// room's TV, and the scratch files the slides pass through.
namespace SlidePicture
{
// The whole first plane of a PNG file, rows as the file stores them; an invalid
// raster when the file is missing or does not decode.
Raster ReadPng(const boost::filesystem::path& absolutePath);
// The picture centred on a zero frame of aspect 3:2: as wide as the picture and
// two thirds of that high when the picture is at least 1.5 times as wide as high,
// else one and a half times as wide as the picture's height.
Raster FrameThreeByTwo(const Raster& picture);
// Writes the bytes over the program-data file of that name, open to all users,
// and gives its absolute path; empty, with a log line, when it cannot be written.
boost::filesystem::path WriteProgramDataFile(const std::string& name, const std::string& bytes);
} // namespace SlidePicture
