#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace TQ::Platform
{
// Tells whether the files that another program writes into a folder are complete,
// so that they are not read while the writer still holds them open.
class IFileReadiness
{
public:
    virtual ~IFileReadiness() = default;
    // True when every one of the folder's files is complete.
    virtual bool AreComplete(const std::vector<boost::filesystem::path>& files) = 0;
};

// Milliseconds of a monotonic clock.
using ReadinessClock = std::function<uint64_t()>;

// Watches the folder for writes. A file is complete once its writer has closed it
// after writing; a file the watch has not seen written (it was there before, or the
// watch is unavailable or overflowed) is complete once its size and modification
// time are unchanged across two polls at least quietMilliseconds apart.
std::unique_ptr<IFileReadiness> CreateFileReadiness(const boost::filesystem::path& folder,
                                                    uint64_t quietMilliseconds, ReadinessClock clock = {});
} // namespace TQ::Platform
