#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// C-stream-style file functions for libraries that read through callbacks (the font
// loader): files come from the resource archives and search folders as well as
// from disk. The stream pointers handed out are file handles in disguise; the
// registry knows them, so closing a genuine C stream still works. Read, seek and
// tell take only pointers that VfsFileOpen returned and that are still open.
std::FILE* VfsFileOpen(const char* path, const char* mode);
int VfsFileClose(std::FILE* stream);
size_t VfsFileRead(void* buffer, size_t size, size_t count, std::FILE* stream);
// Origin 0 from the start, 1 from the position, 2 from the end; 1 for any other
// origin or a target before the start.
int VfsFileSeek(std::FILE* stream, int32_t offset, int origin);
long VfsFileTell(std::FILE* stream);
