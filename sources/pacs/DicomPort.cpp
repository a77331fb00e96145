#include "pacs/DicomPort.h"

#include <cctype>
#include <charconv>

std::optional<uint16_t> ReadDicomPort(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    // from_chars takes a minus but no plus; a negative port is refused below anyway.
    if (begin != end && *begin == '+')
        ++begin;
    long value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    if (read.ec != std::errc() || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}
