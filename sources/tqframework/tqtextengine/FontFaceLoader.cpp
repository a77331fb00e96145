#include "tqframework/tqtextengine/FontFaceLoader.h"

#include "tqframework/tqfilesystem/VfsFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <limits>

namespace
{
std::FILE* StreamFile(FT_Stream stream)
{
    return static_cast<std::FILE*>(stream->descriptor.pointer);
}

// FreeType's stream callback: a count of 0 is a seek, answered 0 on success.
unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (offset > static_cast<unsigned long>(std::numeric_limits<int32_t>::max()) ||
        VfsFileSeek(StreamFile(stream), static_cast<int32_t>(offset), 0) != 0)
        return count == 0 ? 1 : 0;
    if (count == 0)
        return 0;
    return static_cast<unsigned long>(VfsFileRead(buffer, 1, count, StreamFile(stream)));
}

// Called by FreeType when the face is done with, and when opening it failed.
void CloseStream(FT_Stream stream)
{
    VfsFileClose(StreamFile(stream));
    delete stream;
}
} // namespace

FT_FaceRec_* OpenFontFace(FT_LibraryRec_* library, const std::string& path, int32_t faceIndex)
{
    if (!library || path.empty())
        return nullptr;
    std::FILE* file = VfsFileOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    if (VfsFileSeek(file, 0, 2) != 0)
    {
        VfsFileClose(file);
        return nullptr;
    }
    const long size = VfsFileTell(file);

    auto* stream = new FT_StreamRec();
    stream->descriptor.pointer = file;
    stream->size = static_cast<unsigned long>(size < 0 ? 0 : size);
    stream->pos = 0;
    stream->read = ReadStream;
    stream->close = CloseStream;

    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, faceIndex, &face) != 0)
        return nullptr; // FreeType has closed the stream
    return face;
}
