#pragma once

#include "keyframes/TrackKeys.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace KeyFrames
{
// Reads a track's stored keys: a count, then per key its start, its value (read by
// readValue) and its hold. The count is checked against the bytes left, at least
// smallestRecord bytes a key, before anything is made. An absent entry gives fallback.
template <typename V, typename ReadValue>
std::map<int32_t, Key<V>> ReadTrackBlob(const ProjectIO::DBAccessor& db, const std::string& key,
                                        const std::map<int32_t, Key<V>>& fallback, uint64_t smallestRecord,
                                        const char* trackName, ReadValue readValue)
{
    std::string bytes;
    if (!db.Get(key, &bytes))
        return fallback;
    const TQ::FileHandle file(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()), {});
    int32_t count = 0;
    TQSerialisation::ReadInt(file, count);
    if (count < 0 || static_cast<uint64_t>(count) * smallestRecord > file.GetRemaining())
        throw std::runtime_error(std::string("The ") + trackName + " key-frame track holds " + std::to_string(count) +
                                 " keys, more than its bytes can hold.");
    std::map<int32_t, Key<V>> keys;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t start = 0;
        TQSerialisation::ReadInt(file, start);
        Key<V> entry;
        readValue(file, entry.value);
        TQSerialisation::ReadInt(file, entry.hold);
        keys[start] = std::move(entry);
    }
    return keys;
}
} // namespace KeyFrames
