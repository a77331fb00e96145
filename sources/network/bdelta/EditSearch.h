#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BDelta
{
// A shortest edit script between two buffers by the forward greedy search over
// diagonals (k = x - y, x in the old buffer, y in the new one). Row d holds, for
// k = -d, -d + 2, ..., d, the furthest x reached with d edits; all rows are kept
// in one array because the trace back reads them all, so memory grows with the
// square of the edit count. Throws std::bad_alloc when that memory runs out.
class EditSearch
{
public:
    // Gives up once more than maxEdits edits would be needed (see Found).
    EditSearch(const unsigned char* oldBytes, uint32_t oldLength, const unsigned char* newBytes, uint32_t newLength,
               uint32_t maxEdits = UINT32_MAX);

    // False when the search gave up: no script of at most maxEdits edits exists.
    bool Found() const { return m_found; }

    // The edit count and the diagonal on which both buffers end.
    uint32_t GetEditCount() const { return m_solutionD; }
    int64_t GetFinalDiagonal() const { return m_solutionK; }
    // The furthest x of diagonal k in row d.
    uint32_t At(uint32_t d, int64_t k) const { return m_triangle[Index(d, k)]; }
    // Whether the step into row d on diagonal k came from diagonal k + 1 (an
    // insertion); otherwise it came from k - 1 (a deletion). Deletions win ties.
    bool IsInsertion(uint32_t d, int64_t k) const;
    // +1 for each deletion, -1 for each insertion, in forward order.
    std::vector<int8_t> TraceBack() const;

private:
    static size_t Index(uint32_t d, int64_t k)
    {
        return static_cast<size_t>(d) * (d + 1) / 2 + static_cast<size_t>((k + d) / 2);
    }
    // Advances along the diagonal while both buffers agree; returns the new x.
    uint32_t Snake(uint32_t x, int64_t k) const;

    const unsigned char* m_old;
    const unsigned char* m_new;
    uint32_t m_oldLength;
    uint32_t m_newLength;
    std::vector<uint32_t> m_triangle;
    bool m_found = true;
    uint32_t m_solutionD = 0;
    int64_t m_solutionK = 0;
};
} // namespace BDelta
