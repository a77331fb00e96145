#include "platform/filemapping/FileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TQ::Platform
{
namespace
{
// What the buffer's release step needs: the view, the open file and the path to
// delete.
struct Mapping
{
    void* view = nullptr;
    size_t size = 0;
    int fd = -1;
    std::string path;
};

void Unmap(Mapping* mapping)
{
    if (mapping->view)
        munmap(mapping->view, mapping->size);
    if (mapping->fd >= 0)
    {
        close(mapping->fd);
        unlink(mapping->path.c_str());
    }
    delete mapping;
}

FileMappingResult Fail(Mapping& mapping, FileMappingError error, int code)
{
    if (mapping.fd >= 0)
    {
        close(mapping.fd);
        unlink(mapping.path.c_str());
    }
    FileMappingResult result;
    result.error = error;
    result.systemError = code;
    return result;
}
} // namespace

FileMappingResult MapFileReadWrite(const std::string& path, uint64_t size)
{
    Mapping mapping;
    mapping.path = path;
    if (size == 0 || size > static_cast<uint64_t>(SIZE_MAX))
        return Fail(mapping, FileMappingError::CreateMapping, EINVAL);

    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(mapping, FileMappingError::CreateMapping, errno);
    // No other opener may share the file while it backs a buffer.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int code = errno;
        close(fd);
        return Fail(mapping, FileMappingError::CreateMapping, code);
    }
    mapping.fd = fd;

    struct stat status{};
    if (fstat(fd, &status) != 0)
        return Fail(mapping, FileMappingError::CreateMapping, errno);
    if (static_cast<uint64_t>(status.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0)
        return Fail(mapping, FileMappingError::CreateMapping, errno);

    void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
        return Fail(mapping, FileMappingError::MapView, errno);

    auto* owned = new Mapping{view, static_cast<size_t>(size), fd, path};
    FileMappingResult result;
    result.data = std::shared_ptr<uint8_t>(static_cast<uint8_t*>(view), [owned](uint8_t*) { Unmap(owned); });
    return result;
}

void ReleaseFromWorkingSet(const void* address, size_t bytes)
{
    if (!address || bytes == 0)
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(address) + bytes;
    // Shared file pages stay in the page cache and are written back; dropping them
    // from this process only lets the system reclaim them.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
} // namespace TQ::Platform
