#include "inworld/FileKeyOrder.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>

namespace FileKeyOrder
{
namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::vector<std::string> DigitRuns(const std::string& text)
{
    std::vector<std::string> runs;
    size_t i = 0;
    while (i < text.size())
    {
        if (!IsDigit(text[i]))
        {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        runs.push_back(text.substr(start, i - start));
    }
    return runs;
}

int CompareRuns(const std::string& a, const std::string& b)
{
    // Runs of any length: without their leading zeros the longer is the larger,
    // and runs of one length compare digit by digit.
    const size_t aStart = std::min(a.find_first_not_of('0'), a.size());
    const size_t bStart = std::min(b.find_first_not_of('0'), b.size());
    const size_t aLength = a.size() - aStart;
    const size_t bLength = b.size() - bStart;
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    return a.compare(aStart, aLength, b, bStart, bLength);
}

bool Before(const std::vector<std::string>& aKeys, const std::string& aName, const std::vector<std::string>& bKeys,
            const std::string& bName, const std::vector<int32_t>& order)
{
    for (const int32_t position : order)
    {
        const bool aHas = position >= 0 && static_cast<size_t>(position) < aKeys.size();
        const bool bHas = position >= 0 && static_cast<size_t>(position) < bKeys.size();
        if (aHas != bHas)
            return bHas;
        if (!aHas)
            continue;
        const int compared = CompareRuns(aKeys[position], bKeys[position]);
        if (compared != 0)
            return compared < 0;
    }
    // Equal keys (img1 and img01) still need an order of their own, or the sort's
    // comparison would not be a strict weak order.
    return aName < bName;
}

void SortPaths(std::vector<std::string>& paths)
{
    struct Entry
    {
        std::string path;
        std::string name;
        std::vector<std::string> keys;
    };
    std::vector<Entry> entries;
    entries.reserve(paths.size());
    size_t keyCount = 0;
    for (std::string& path : paths)
    {
        std::string name = boost::filesystem::path(path).filename().string();
        std::vector<std::string> keys = DigitRuns(name);
        keyCount = std::max(keyCount, keys.size());
        entries.push_back({std::move(path), std::move(name), std::move(keys)});
    }
    std::vector<int32_t> order;
    for (size_t i = 0; i < keyCount; ++i)
        order.push_back(static_cast<int32_t>(i));
    std::sort(entries.begin(), entries.end(),
              [&order](const Entry& a, const Entry& b)
              {
                  if (Before(a.keys, a.name, b.keys, b.name, order))
                      return true;
                  if (Before(b.keys, b.name, a.keys, a.name, order))
                      return false;
                  return a.path < b.path;
              });
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i] = std::move(entries[i].path);
}
} // namespace FileKeyOrder
