#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <chrono>
#include <string>

// The camera tool's files: photos in the user's pictures folder and their keys in
// the user's cloud storage.

// Writes the photo as a PNG file named after the time stamp in the pictures folder,
// never over an existing file: a name already taken gets "-2", "-3", ... before
// ".png". Answers the name written, empty (with a log line naming the path) when
// the photo could not be encoded or written. Any thread.
std::string WriteNewPhotoPng(const Raster& photo, const std::string& stamp);

// The storage key of a photo saved under the path relative to the pictures folder:
// the user id, "/" and the path with its first separator made "_", under the
// administrator's id and "/" when there is one. Empty, with a log line, for a key
// with an empty, "." or ".." segment.
std::string PhotoUploadKey(const std::string& savedPath, const std::string& userId, const std::string& adminId);

// Waits until the file holds bytes, looking every interval; false, with a warning,
// once the limit has passed without it.
bool WaitForNonEmptyFile(const std::string& path, TQ::Location::Type location, std::chrono::milliseconds limit,
                         std::chrono::milliseconds interval);
