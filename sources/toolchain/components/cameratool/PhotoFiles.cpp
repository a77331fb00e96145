#include "toolchain/components/cameratool/PhotoFiles.h"

#include "capture/ImageEncoding.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Enough for a burst of photos in one second; past it the save is refused.
constexpr int kMaxNamesPerStamp = 1000;

std::string NameFor(const std::string& stamp, int attempt)
{
    return attempt == 1 ? stamp + ".png" : stamp + "-" + std::to_string(attempt) + ".png";
}

bool IsBadSegment(const std::string& segment)
{
    return segment.empty() || segment == "." || segment == "..";
}
} // namespace

std::string WriteNewPhotoPng(const Raster& photo, const std::string& stamp)
{
    const boost::filesystem::path folder = TQ::FileSystem::GetAbsolutePath({}, TQ::Location::UserPictures);
    const std::vector<unsigned char> bytes = Raster2PNG(photo);
    if (bytes.empty() || stamp.empty() || folder.empty())
    {
        LogMessage(LogWarning, "The photo %s.png in %s was not written: there is nothing to write", stamp.c_str(),
                   folder.string().c_str());
        return {};
    }
    boost::system::error_code ignored;
    boost::filesystem::create_directories(folder, ignored);
    for (int attempt = 1; attempt <= kMaxNamesPerStamp; ++attempt)
    {
        const std::string name = NameFor(stamp, attempt);
        const std::string path = (folder / name).string();
        // "x": the open fails when the name is taken, so no earlier photo is replaced.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file && errno == EEXIST)
            continue;
        if (!file)
        {
            LogMessage(LogWarning, "The photo %s was not written: %s", path.c_str(), std::strerror(errno));
            return {};
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        const bool closed = std::fclose(file) == 0;
        if (written && closed)
            return name;
        LogMessage(LogWarning, "The photo %s was not written whole", path.c_str());
        boost::filesystem::remove(path, ignored);
        return {};
    }
    LogMessage(LogWarning, "The photo %s was not written: every name of that second is taken",
               (folder / NameFor(stamp, 1)).string().c_str());
    return {};
}

std::string PhotoUploadKey(const std::string& savedPath, const std::string& userId, const std::string& adminId)
{
    std::string object = savedPath;
    const size_t separator = object.find_first_of("\\/");
    if (separator != std::string::npos)
        object[separator] = '_';
    std::string key = userId + "/" + object;
    if (!adminId.empty())
        key = adminId + "/" + key;

    std::vector<std::string> segments;
    std::string::size_type start = 0;
    while (true)
    {
        const std::string::size_type end = key.find_first_of("\\/", start);
        segments.push_back(key.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const std::string& segment : segments)
    {
        if (IsBadSegment(segment))
        {
            LogMessage(LogWarning,
                       "The photo %s is not uploaded: its storage key %s has an empty, \".\" or \"..\" part",
                       savedPath.c_str(), key.c_str());
            return {};
        }
    }
    return key;
}

bool WaitForNonEmptyFile(const std::string& path, TQ::Location::Type location, std::chrono::milliseconds limit,
                         std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!TQ::FileSystem::IsNonEmptyFile(path, location))
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            LogMessage(LogWarning, "The photo %s did not appear within %lld ms: it is not uploaded", path.c_str(),
                       static_cast<long long>(limit.count()));
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}
