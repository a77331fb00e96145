#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <string>

// The thumbnail that the presentation index caches for an entry: the presentation's
// preview picture as a PNG file, written as base64 text.
namespace PresentationThumbnail
{
// True for a raster that is one picture: bytes that match its size, one slice, and
// at least one pixel.
bool IsPicture(const Raster& picture);

// Empty for a raster that is no picture or when encoding fails.
std::string Encode(const Raster& picture);

// An RGB8 raster of the picture's size, bottom row first as the renders deliver
// pictures. Empty when the text is no picture (the caller reports it).
Raster Decode(const std::string& text);
} // namespace PresentationThumbnail
