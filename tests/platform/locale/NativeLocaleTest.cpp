#include "platform/locale/NativeLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Sets or clears environment variables for one test and restores them.
class EnvironmentGuard
{
public:
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class LocaleGuard
{
public:
    LocaleGuard() : m_ctype(std::setlocale(LC_CTYPE, nullptr)), m_numeric(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~LocaleGuard()
    {
        std::setlocale(LC_CTYPE, m_ctype.c_str());
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
    }

private:
    std::string m_ctype;
    std::string m_numeric;
};

std::string CodeSet()
{
    return ::nl_langinfo(CODESET);
}
} // namespace

TEST(NativeLocale, FallsBackToUtf8WhenTheEnvironmentNamesNoUtf8Locale)
{
    for (const char* lang : {"C", "POSIX", "xx_NOWHERE.UTF-8"})
    {
        LocaleGuard locale;
        EnvironmentGuard environment;
        environment.Set("LC_ALL", nullptr);
        environment.Set("LC_CTYPE", nullptr);
        environment.Set("LANG", lang);
        std::setlocale(LC_CTYPE, "C");
        std::setlocale(LC_NUMERIC, "C");

        EXPECT_TRUE(TQ::Platform::SelectUtf8CharacterLocale()) << lang;
        EXPECT_EQ(CodeSet(), "UTF-8") << lang;
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << lang;
    }
}

TEST(NativeLocale, KeepsAUtf8CharacterTypeAlreadyInPlace)
{
    LocaleGuard locale;
    EnvironmentGuard environment;
    environment.Set("LC_ALL", "C");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_TRUE(TQ::Platform::SelectUtf8CharacterLocale());
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_TRUE(TQ::Platform::EnsureUtf8CharacterLocale());
}
