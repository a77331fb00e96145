#include "tqframework/tqfilesystem/VfsFile.h"

#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/exception.hpp>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

using TQ::FileHandle;
using TQ::IFile;

namespace
{
struct Registry
{
    std::mutex mutex;
    std::set<FileHandle*> handles;
};

// Never destroyed: streams held by other statics (the text engine's font faces) are
// closed during exit, possibly after a function-local registry would have gone.
Registry& GetRegistry()
{
    static Registry* const s_registry = new Registry();
    return *s_registry;
}

IFile::MODE ModeOf(const char* mode)
{
    struct Row
    {
        const char* text;
        IFile::MODE mode;
    };
    static constexpr Row rows[] = {
        {"r", IFile::FILE_READ},        {"r+", IFile::FILE_READ_UPDATE}, {"w", IFile::FILE_WRITE},
        {"w+", IFile::FILE_WRITE_UPDATE}, {"a", IFile::FILE_APPEND},     {"a+", IFile::FILE_APPEND_UPDATE},
    };
    for (const Row& row : rows)
        if (mode && std::strcmp(mode, row.text) == 0)
            return row.mode;
    return IFile::FILE_READ;
}

FileHandle* HandleOf(std::FILE* stream)
{
    return reinterpret_cast<FileHandle*>(stream);
}
} // namespace

std::FILE* VfsFileOpen(const char* path, const char* mode)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::unique_ptr<FileHandle> handle;
    try
    {
        handle = std::make_unique<FileHandle>(
            TQ::FileSystem::OpenFileAuto(boost::filesystem::path(path ? path : ""), ModeOf(mode)));
    }
    catch (const boost::filesystem::filesystem_error&)
    {
        return nullptr; // the fallback folder could not be made: the file is not there
    }
    if (!handle->Valid())
        return nullptr;
    FileHandle* raw = handle.release();
    registry.handles.insert(raw);
    return reinterpret_cast<std::FILE*>(raw);
}

int VfsFileClose(std::FILE* stream)
{
    Registry& registry = GetRegistry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto found = registry.handles.find(HandleOf(stream));
        if (found != registry.handles.end())
        {
            delete *found;
            registry.handles.erase(found);
            return 0;
        }
    }
    return std::fclose(stream);
}

size_t VfsFileRead(void* buffer, size_t size, size_t count, std::FILE* stream)
{
    size_t got = 0;
    HandleOf(stream)->Read(static_cast<char*>(buffer), size * count, &got);
    return got;
}

int VfsFileSeek(std::FILE* stream, int32_t offset, int origin)
{
    const FileHandle* handle = HandleOf(stream);
    int64_t base = 0;
    switch (origin)
    {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(handle->Tell()); break;
    case 2: base = static_cast<int64_t>(handle->GetSize()); break;
    default: return 1;
    }
    const int64_t target = base + offset;
    if (target < 0)
        return 1;
    handle->Seek(static_cast<size_t>(target));
    return 0;
}

long VfsFileTell(std::FILE* stream)
{
    return static_cast<long>(HandleOf(stream)->Tell());
}
