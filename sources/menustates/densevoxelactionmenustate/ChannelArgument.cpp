#include "menustates/densevoxelactionmenustate/ChannelArgument.h"

#include <cctype>
#include <charconv>

std::optional<int> ParseChannelArgument(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    const char* first = text.data() + start;
    const char* end = text.data() + text.size();
    // from_chars takes no plus sign; the GUI's own arguments never carry one.
    if (first != end && *first == '+')
    {
        ++first;
        if (first == end || !std::isdigit(static_cast<unsigned char>(*first)))
            return std::nullopt;
    }
    int value = 0;
    const auto [last, error] = std::from_chars(first, end, value);
    if (error != std::errc() || last == first)
        return std::nullopt;
    return value;
}
