#include "network/bdelta/BDelta.h"

#include "network/bdelta/BDeltaBuffer.h"
#include "network/bdelta/BDeltaScript.h"
#include "network/bdelta/EditSearch.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Beyond these the search's 32-bit positions do not reach: such buffers travel whole.
constexpr size_t kOldLengthLimit = 2147483646;
constexpr size_t kTotalLengthLimit = 2147483647;

enum class Run
{
    None,
    Deletion,
    Insertion,
};

// Writes the script of the search's steps: a copy for every snake, runs of
// deletions as skips and runs of insertions as inserts of the new buffer's bytes.
// False when memory runs out or the steps do not walk both buffers exactly, in
// which case the new buffer travels whole.
class ScriptBuilder
{
public:
    ScriptBuilder(const BDelta::EditSearch& search, const unsigned char* newBytes, size_t newLength)
        : m_search(search), m_new(newBytes), m_newLength(newLength)
    {
    }

    bool Build(BDelta::Buffer& script)
    {
        if (!script.Append(BDelta::kScript))
            return false;
        const uint32_t prefix = m_search.At(0, 0);
        if (prefix && !Copy(script, prefix))
            return false;

        const std::vector<int8_t> steps = m_search.TraceBack();
        int64_t k = 0;
        int64_t kinds = 0;
        for (uint32_t i = 1; i <= steps.size(); ++i)
        {
            const bool deletion = steps[i - 1] > 0;
            const int64_t next = k + steps[i - 1];
            kinds += steps[i - 1];
            const int64_t snake = static_cast<int64_t>(m_search.At(i, next)) - m_search.At(i - 1, k) - (deletion ? 1 : 0);
            const Run kind = deletion ? Run::Deletion : Run::Insertion;
            if (kind == m_pending)
            {
                ++m_count;
            }
            else
            {
                if (!Flush(script))
                    return false;
                m_pending = kind;
                m_count = 1;
            }
            if (snake < 0)
                return false;
            if (snake > 0 && (!Flush(script) || !Copy(script, static_cast<uint32_t>(snake))))
                return false;
            k = next;
        }
        // Old bytes after the last copy need no skip.
        if (m_pending == Run::Deletion)
            m_pending = Run::None;
        if (!Flush(script))
            return false;
        return m_cursor == m_newLength && kinds == m_search.GetFinalDiagonal();
    }

private:
    bool Copy(BDelta::Buffer& script, uint32_t length)
    {
        if (length > m_newLength - m_cursor)
            return false;
        m_cursor += length;
        return BDelta::WriteOperation(script, BDelta::Operation::Copy, length);
    }

    bool Flush(BDelta::Buffer& script)
    {
        const Run pending = m_pending;
        m_pending = Run::None;
        if (pending == Run::Deletion)
            return BDelta::WriteOperation(script, BDelta::Operation::Skip, m_count);
        if (pending != Run::Insertion)
            return true;
        if (m_count > m_newLength - m_cursor)
            return false;
        const unsigned char* literals = m_new + m_cursor;
        m_cursor += m_count;
        return BDelta::WriteOperation(script, BDelta::Operation::Insert, m_count, literals);
    }

    const BDelta::EditSearch& m_search;
    const unsigned char* m_new;
    size_t m_newLength;
    size_t m_cursor = 0;
    Run m_pending = Run::None;
    uint32_t m_count = 0;
};

// Buffers of equal length are searched for their shortest script only up to this
// many edits: the search's time and memory grow with the square of the edits (a
// session whose users all move rewrites thousands of scattered bytes every tick),
// while replacing each differing run in place takes one pass.
constexpr uint32_t kEqualLengthEditBudget = 256;

// Copies the runs that agree and replaces each run that differs by a skip and an
// insert of the same length.
bool BuildReplacementScript(const unsigned char* oldBytes, const unsigned char* newBytes, size_t length,
                            BDelta::Buffer& script)
{
    if (!script.Append(BDelta::kScript))
        return false;
    size_t at = 0;
    while (at < length)
    {
        const bool same = oldBytes[at] == newBytes[at];
        size_t end = at + 1;
        while (end < length && (oldBytes[end] == newBytes[end]) == same)
            ++end;
        const auto run = static_cast<uint32_t>(end - at);
        const bool written = same ? BDelta::WriteOperation(script, BDelta::Operation::Copy, run)
                                  : BDelta::WriteOperation(script, BDelta::Operation::Skip, run) &&
                                        BDelta::WriteOperation(script, BDelta::Operation::Insert, run, newBytes + at);
        if (!written)
            return false;
        at = end;
    }
    return true;
}

// The shortest script, or the in-place replacements where that search would be
// too slow; false when memory runs out.
bool BuildScript(const unsigned char* oldBytes, size_t oldLength, const unsigned char* newBytes, size_t newLength,
                 BDelta::Buffer& script)
{
    const bool equalLength = oldLength == newLength;
    const BDelta::EditSearch search(oldBytes, static_cast<uint32_t>(oldLength), newBytes,
                                    static_cast<uint32_t>(newLength),
                                    equalLength ? kEqualLengthEditBudget : UINT32_MAX);
    if (!search.Found())
        return BuildReplacementScript(oldBytes, newBytes, newLength, script);
    return ScriptBuilder(search, newBytes, newLength).Build(script);
}

// The script, when one is found that is smaller than the new buffer and rebuilds
// it exactly; false otherwise (also when the search runs out of memory).
bool CreateScript(const unsigned char* oldBytes, size_t oldLength, const unsigned char* newBytes, size_t newLength,
                  BDelta::Buffer& script)
{
    try
    {
        if (!BuildScript(oldBytes, oldLength, newBytes, newLength, script) || script.Size() > newLength)
            return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    unsigned char* rebuilt = nullptr;
    size_t rebuiltLength = 0;
    const int result = bdelta_apply(oldBytes, oldLength, script.Data(), script.Size(), &rebuilt, &rebuiltLength);
    const bool same = result == 0 && rebuiltLength == newLength && std::memcmp(rebuilt, newBytes, newLength) == 0;
    std::free(rebuilt);
    return same;
}
} // namespace

int bdelta_create(const unsigned char* oldBytes, size_t oldLength, const unsigned char* newBytes, size_t newLength,
                  unsigned char** delta, size_t* deltaLength)
{
    *delta = nullptr;
    *deltaLength = 0;

    if (newLength && oldLength <= kOldLengthLimit && oldLength + newLength < kTotalLengthLimit)
    {
        BDelta::Buffer script;
        if (CreateScript(oldBytes, oldLength, newBytes, newLength, script))
        {
            *delta = script.Release(deltaLength);
            if (*delta)
                return 0;
        }
    }

    BDelta::Buffer verbatim;
    if (!verbatim.Append(BDelta::kVerbatim) || !verbatim.Append(newBytes, newLength))
        return 1;
    *delta = verbatim.Release(deltaLength);
    return *delta ? 0 : 1;
}
