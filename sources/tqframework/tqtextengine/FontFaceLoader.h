#pragma once

#include <cstdint>
#include <string>

struct FT_FaceRec_;
struct FT_LibraryRec_;

// Opens a font face through the framework's C stream functions, so font paths are
// found wherever the file system finds resources: in the resource archives as well
// as on disk. Null when the file is missing or is no font.
FT_FaceRec_* OpenFontFace(FT_LibraryRec_* library, const std::string& path, int32_t faceIndex);
