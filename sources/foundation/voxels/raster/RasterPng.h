#pragma once

#include <string>

class Raster;

// Writes slice 0 of an RGB8 or RGBA8 raster as an 8-bit PNG, top row first in
// the file. A raster's row 0 is the top unless bottomRowFirst says it is the
// bottom, as in pictures read back from OpenGL. False, with the reason in error
// (when given), for another type, an empty or inconsistent raster, or a file
// that cannot be written.
bool WriteRasterPng(const Raster& raster, const std::string& path, std::string* error, bool bottomRowFirst = false);
