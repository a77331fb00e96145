#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// Picture files of single-slice rasters. Background writes own copies of their
// arguments (the raster shares its pixels, which must not change until the write
// has run) and go to the front of the task manager's queue; nothing reports back.
// JPEG and PNG files are opened relative to the location; a file that cannot be
// opened is skipped.

// Always in the background.
void WriteJpegFile(Raster r, std::string path, TQ::Location::Type location, uint8_t quality);
void WritePngFile(Raster r, std::string path, TQ::Location::Type location, bool async = true);
// The path as a file-system path. The bits per sample are the raster's bytes per
// voxel over channels; a raster without pixels is not written.
void WriteTiffFile(Raster r, int32_t channels, std::string path, bool async = true);
// Keeps the channels of the list (channels 8 and above add nothing).
void WriteTiffFile(Raster r, int32_t channels, std::vector<int> channelList, std::string path, bool async = true);

// The TIFF writer's channel mask of a channel list: the 8-bit sum of 1 << (c mod 32).
uint8_t TiffChannelMask(const std::vector<int>& channelList);
