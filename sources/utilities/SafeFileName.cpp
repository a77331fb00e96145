#include "utilities/SafeFileName.h"

std::string SafeFileName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            c = '_';
    }
    if (safe.find_first_not_of('.') == std::string::npos)
        return std::string();
    return safe;
}
