#pragma once

// What the fuzz targets share: a scratch folder of the process's own, inputs
// written there as files, inputs cut into parts, the user's folders pointed into
// the scratch folder so that nothing a target does reaches the real ones, and a
// log that keeps nothing.

#include "tqframework/logging/Logging.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace ZvFuzz
{
// Without a host the log lands in the in-memory log, which keeps every line: over
// millions of refused inputs that alone would exhaust the fuzzer's memory.
inline const bool s_logDropped = (SetLoggingFunc(nullptr), true);

// /tmp/zovista-fuzz-<pid>, made on first use and empty then.
inline const boost::filesystem::path& Scratch()
{
    static const boost::filesystem::path folder = [] {
        const boost::filesystem::path path = "/tmp/zovista-fuzz-" + std::to_string(getpid());
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path, ignored);
        boost::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline void WriteFile(const boost::filesystem::path& path, std::string_view bytes)
{
    boost::system::error_code ignored;
    boost::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path.string(), std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                           static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view Bytes(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Known folders and the temporary folder inside the scratch folder; call once, from
// LLVMFuzzerInitialize, before anything asks for a folder.
inline void PointUserFoldersAtScratch()
{
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR", "TMPDIR"})
    {
        const boost::filesystem::path folder = Scratch() / "home" / variable;
        boost::filesystem::create_directories(folder);
        setenv(variable, folder.c_str(), 1);
    }
}

// The first `count - 1` parts end at a NUL byte (texts such as JSON or XML hold
// none); the last part is the rest, bytes included. Missing parts are empty.
inline std::vector<std::string_view> SplitParts(std::string_view input, size_t count)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count)
    {
        const size_t end = input.find('\0');
        if (end == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    parts.push_back(input);
    parts.resize(count);
    return parts;
}
} // namespace ZvFuzz
