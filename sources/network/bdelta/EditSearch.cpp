#include "network/bdelta/EditSearch.h"

namespace BDelta
{
EditSearch::EditSearch(const unsigned char* oldBytes, uint32_t oldLength, const unsigned char* newBytes,
                       uint32_t newLength, uint32_t maxEdits)
    : m_old(oldBytes), m_new(newBytes), m_oldLength(oldLength), m_newLength(newLength)
{
    m_triangle.push_back(Snake(0, 0));
    if (m_triangle[0] >= m_oldLength && m_triangle[0] >= m_newLength)
        return;
    for (uint32_t d = 1;; ++d)
    {
        if (d > maxEdits)
        {
            m_found = false;
            return;
        }
        for (int64_t k = -static_cast<int64_t>(d); k <= d; k += 2)
        {
            const uint32_t start = IsInsertion(d, k) ? At(d - 1, k + 1) : At(d - 1, k - 1) + 1;
            const uint32_t x = Snake(start, k);
            m_triangle.push_back(x);
            const int64_t y = static_cast<int64_t>(x) - k;
            if (x >= m_oldLength && y >= m_newLength)
            {
                m_solutionD = d;
                m_solutionK = k;
                return;
            }
        }
    }
}

bool EditSearch::IsInsertion(uint32_t d, int64_t k) const
{
    if (k == -static_cast<int64_t>(d))
        return true;
    return k != d && At(d - 1, k - 1) < At(d - 1, k + 1);
}

uint32_t EditSearch::Snake(uint32_t x, int64_t k) const
{
    int64_t y = static_cast<int64_t>(x) - k;
    while (x < m_oldLength && y < m_newLength && m_old[x] == m_new[y])
    {
        ++x;
        ++y;
    }
    return x;
}

std::vector<int8_t> EditSearch::TraceBack() const
{
    std::vector<int8_t> steps(m_solutionD);
    int64_t k = m_solutionK;
    for (uint32_t d = m_solutionD; d >= 1; --d)
    {
        const bool insertion = IsInsertion(d, k);
        steps[d - 1] = insertion ? -1 : 1;
        k += insertion ? 1 : -1;
    }
    return steps;
}
} // namespace BDelta
