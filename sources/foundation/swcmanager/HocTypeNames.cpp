#include "foundation/swcmanager/HocTypeNames.h"

#include "configsettings/ConfigManager.h"
#include "misc/TextFields.h"

namespace HocTypeNames
{
std::vector<std::pair<int32_t, std::string>> Parse(const std::string& text)
{
    std::vector<std::pair<int32_t, std::string>> names;
    for (const std::string& piece : SplitAt(text, ';'))
    {
        const std::vector<std::string> fields = SplitAt(piece, ':');
        const int32_t number = std::stoi(fields[0]);
        if (fields.size() > 1)
            names.emplace_back(number, fields[1]);
    }
    return names;
}

std::vector<std::pair<int32_t, std::string>> FromSettings()
{
    return Parse(ConfigManager::GetStringVariable("swcTypes"));
}
} // namespace HocTypeNames
