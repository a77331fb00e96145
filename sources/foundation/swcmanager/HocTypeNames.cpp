#include "foundation/swcmanager/HocTypeNames.h"

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/SkeletonNumbers.h"
#include "misc/TextFields.h"
#include "tqframework/logging/Logging.h"

#include <optional>

namespace HocTypeNames
{
std::vector<std::pair<int32_t, std::string>> Parse(const std::string& text)
{
    std::vector<std::pair<int32_t, std::string>> names;
    for (const std::string& piece : SplitAt(text, ';'))
    {
        if (piece.empty())
            continue;
        const size_t colon = piece.find(':');
        const std::optional<int32_t> number = SkeletonNumbers::WholeInt32(TrimWhiteSpace(piece.substr(0, colon)));
        if (colon == std::string::npos || !number)
        {
            LogMessage(LogWarning, "The skeleton type \"%s\" in \"swcTypes\" is not \"<number>:<name>\" and was skipped.",
                       piece.c_str());
            ZVLOG_LOCATION();
            continue;
        }
        // The name runs to the next ":", as it always has.
        const std::string rest = piece.substr(colon + 1);
        names.emplace_back(*number, WithoutLineBreaks(rest.substr(0, rest.find(':'))));
    }
    return names;
}

std::vector<std::pair<int32_t, std::string>> FromSettings()
{
    return Parse(ConfigManager::GetStringVariable("swcTypes"));
}

std::string Identifier(const std::string& name)
{
    std::string identifier;
    identifier.reserve(name.size() + 1);
    if (!name.empty() && name[0] >= '0' && name[0] <= '9')
        identifier += '_';
    for (const char c : name)
    {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        identifier += kept ? c : '_';
    }
    return identifier;
}
} // namespace HocTypeNames
