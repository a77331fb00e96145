#include "platform/filemapping/ReadOnlyFileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TQ::Platform
{
namespace
{
ReadOnlyFileMapping FailedReadOnlyStep(ReadOnlyMappingStep step, int code)
{
    ReadOnlyFileMapping result;
    result.failedStep = step;
    result.systemError = code;
    return result;
}

// Closes the descriptor on every path out of MapFileReadOnly; the mapping does not
// need it once it is made.
struct ReadOnlyDescriptor
{
    int fd = -1;
    ~ReadOnlyDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};
} // namespace

ReadOnlyFileMapping MapFileReadOnly(const std::string& path)
{
    ReadOnlyDescriptor file;
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        return FailedReadOnlyStep(ReadOnlyMappingStep::OpenFile, errno);

    struct stat status{};
    if (fstat(file.fd, &status) != 0)
        return FailedReadOnlyStep(ReadOnlyMappingStep::GetSize, errno);
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) >= static_cast<uint64_t>(SIZE_MAX) / 2)
        return FailedReadOnlyStep(ReadOnlyMappingStep::GetSize, EFBIG);
    const size_t size = static_cast<size_t>(status.st_size);

    // The bytes after the end of a file's last page read as zero, but a file whose
    // size is a multiple of the page size has no such byte. So the view is laid
    // over a zero-filled reservation at least one byte longer than the file.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t reserved = (size / page + 1) * page;
    void* base = mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return FailedReadOnlyStep(ReadOnlyMappingStep::CreateMapping, errno);
    if (size > 0 && mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, file.fd, 0) == MAP_FAILED)
    {
        const int code = errno;
        munmap(base, reserved);
        return FailedReadOnlyStep(ReadOnlyMappingStep::MapView, code);
    }

    ReadOnlyFileMapping result;
    result.data = std::shared_ptr<const char>(static_cast<const char*>(base),
                                              [reserved](const char* view) { munmap(const_cast<char*>(view), reserved); });
    result.size = size;
    return result;
}
} // namespace TQ::Platform
