#pragma once

#include "keyframes/ITrack.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <iterator>
#include <map>
#include <optional>

namespace KeyFrames
{
// A gap between a key's end and the next key of this many milliseconds or less is a cut.
constexpr int32_t kCutGap = 100;

template <typename V>
struct Key
{
    V value{};
    int32_t hold = 0;
};

// The key rules both tracks share: keys ordered by unique start times, covering,
// insertion, moving and the choice of the keys a time is evaluated between.
template <typename V>
class TrackKeys
{
public:
    using Map = std::map<int32_t, Key<V>>;

    // The keys around a time. Without a segment only value is set; with one, before
    // and after are the neighbours (the segment's own ends where there are none).
    struct Segment
    {
        const V* value = nullptr;
        const V* before = nullptr;
        const V* first = nullptr;
        const V* second = nullptr;
        const V* after = nullptr;
        int32_t from = 0;
        int32_t to = 0;
    };

    // Null value with no keys.
    Segment Locate(int32_t t) const
    {
        Segment segment;
        if (m_keys.empty())
            return segment;
        auto next = m_keys.upper_bound(t);
        if (next == m_keys.end())
        {
            segment.value = &std::prev(next)->second.value;
            return segment;
        }
        if (next == m_keys.begin())
        {
            segment.value = &next->second.value;
            return segment;
        }
        auto prev = std::prev(next);
        const int64_t end = static_cast<int64_t>(prev->first) + prev->second.hold;
        if (end == next->first || t < end || end + kCutGap >= next->first)
        {
            segment.value = &prev->second.value;
            return segment;
        }
        segment.first = &prev->second.value;
        segment.second = &next->second.value;
        segment.before = prev == m_keys.begin() ? segment.first : &std::prev(prev)->second.value;
        auto afterNext = std::next(next);
        segment.after = afterNext == m_keys.end() ? segment.second : &afterNext->second.value;
        segment.from = static_cast<int32_t>(end);
        segment.to = next->first;
        return segment;
    }

    typename Map::iterator FindCovering(int32_t t)
    {
        for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
            if (Covers(it, t))
                return it;
        return m_keys.end();
    }
    typename Map::const_iterator FindCovering(int32_t t) const
    {
        for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
            if (Covers(it, t))
                return it;
        return m_keys.end();
    }

    KeyFrameSpan GetKeyFrameTime(int32_t t) const
    {
        auto it = FindCovering(t);
        if (it == m_keys.end())
            return KeyFrameSpan{};
        return KeyFrameSpan{it->first, it->second.hold};
    }

    int32_t GetEndTime() const
    {
        if (m_keys.empty())
            return 0;
        const auto& last = *m_keys.rbegin();
        const int64_t end = static_cast<int64_t>(last.first) + last.second.hold;
        return static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max()));
    }

    std::map<int32_t, int32_t> GetKeyFrames() const
    {
        std::map<int32_t, int32_t> spans;
        for (const auto& [start, key] : m_keys)
            spans[start] = key.hold;
        return spans;
    }

    // A key at t, or one whose span holds the new span, takes the value and keeps its
    // start and hold; otherwise a new key is added.
    void InsertOrReplace(int32_t t, int32_t hold, const V& value)
    {
        for (auto& [start, key] : m_keys)
        {
            if (start == t || (start < t && static_cast<int64_t>(t) + hold <
                                                static_cast<int64_t>(start) + key.hold))
            {
                key.value = value;
                return;
            }
        }
        m_keys[t] = Key<V>{value, hold};
    }

    bool Move(int32_t from, int32_t to, int32_t newHold)
    {
        if (to < 0)
            return false;
        auto k = FindCovering(from);
        if (k == m_keys.end())
            return false;
        if (k != m_keys.begin())
        {
            auto p = std::prev(k);
            if (static_cast<int64_t>(p->first) + p->second.hold > to || p->first == to)
                return false;
        }
        auto n = std::next(k);
        if (n != m_keys.end() && (n->first < static_cast<int64_t>(to) + newHold || n->first == to))
            return false;
        if (to == k->first)
        {
            k->second.hold = newHold;
            return true;
        }
        Key<V> moved{std::move(k->second.value), newHold};
        m_keys.erase(k);
        m_keys[to] = std::move(moved);
        return true;
    }

    // Removes the key covering t; false when none does.
    bool Delete(int32_t t)
    {
        auto it = FindCovering(t);
        if (it == m_keys.end())
            return false;
        m_keys.erase(it);
        return true;
    }

    // The last key with start <= t (inclusive) or < t.
    const Key<V>* LastAtOrBefore(int32_t t, bool inclusive) const
    {
        auto it = inclusive ? m_keys.upper_bound(t) : m_keys.lower_bound(t);
        if (it == m_keys.begin())
            return nullptr;
        return &std::prev(it)->second;
    }
    std::optional<int32_t> LastStartAtOrBefore(int32_t t, bool inclusive) const
    {
        auto it = inclusive ? m_keys.upper_bound(t) : m_keys.lower_bound(t);
        if (it == m_keys.begin())
            return std::nullopt;
        return std::prev(it)->first;
    }

    Map m_keys;

private:
    static bool Covers(typename Map::const_iterator it, int32_t t)
    {
        return t == it->first || (it->first < t && static_cast<int64_t>(t) < static_cast<int64_t>(it->first) +
                                                                                 it->second.hold);
    }
};
} // namespace KeyFrames
