#include "platform/locale/NativeLocale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <mutex>
#include <string>

namespace TQ::Platform
{
namespace
{
bool CharacterTypeIsUtf8()
{
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}
} // namespace

bool SelectUtf8CharacterLocale()
{
    if (CharacterTypeIsUtf8())
        return true;

    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";

    if (std::setlocale(LC_CTYPE, "") != nullptr && CharacterTypeIsUtf8())
        return true;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && CharacterTypeIsUtf8())
        return true;

    std::setlocale(LC_CTYPE, previous.c_str());
    return false;
}

bool EnsureUtf8CharacterLocale()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { SelectUtf8CharacterLocale(); });
    return CharacterTypeIsUtf8();
}
} // namespace TQ::Platform
