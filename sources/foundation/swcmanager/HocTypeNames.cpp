#include "foundation/swcmanager/HocTypeNames.h"

#include "configsettings/ConfigManager.h"

namespace
{
// The text up to the first separator; the rest follows the separator.
std::string TakeField(std::string& rest, char separator, bool& hadSeparator)
{
    const size_t at = rest.find(separator);
    hadSeparator = at != std::string::npos;
    std::string field = rest.substr(0, at);
    rest = hadSeparator ? rest.substr(at + 1) : std::string();
    return field;
}
} // namespace

namespace HocTypeNames
{
std::vector<std::pair<int32_t, std::string>> Parse(const std::string& text)
{
    std::vector<std::pair<int32_t, std::string>> names;
    std::string pieces = text;
    for (bool more = true; more;)
    {
        std::string piece = TakeField(pieces, ';', more);
        bool hasName = false;
        const int32_t number = std::stoi(TakeField(piece, ':', hasName));
        bool ignored = false;
        if (hasName)
            names.emplace_back(number, TakeField(piece, ':', ignored));
    }
    return names;
}

std::vector<std::pair<int32_t, std::string>> FromSettings()
{
    return Parse(ConfigManager::GetStringVariable("swcTypes"));
}
} // namespace HocTypeNames
