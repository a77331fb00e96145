#include "online/HeaderLine.h"
#include "online/JoinUrlPath.h"
#include "online/RedactedUrl.h"
#include "online/UrlConnection.h"
#include "online/UrlEncode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct TextCase
{
    std::string input;
    std::string expected;
};
} // namespace

TEST(UrlEncode, PercentEncodesAllButLettersDigitsAndTheElevenMarks)
{
    const std::vector<TextCase> cases = {
        {"a b/c", "a%20b%2Fc"},
        {"A-z_0.9~", "A-z_0.9%7E"},
        {"\xC3\xA9", "%C3%A9"},
        {"$-_.+!*'(),", "$-_.+!*'(),"},
        {"100%\n", "100%25%0A"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const TextCase& item : cases)
    {
        std::string output = "left over";
        EXPECT_TRUE(WebUtils::UrlEncode(item.input, output));
        EXPECT_EQ(output, item.expected) << item.input;
    }
}

TEST(JoinUrlPath, EachPartFollowedByOneSlashUnexamined)
{
    const std::string base = "https://backend.test";
    const char* app = "serverApp";
    EXPECT_EQ(JoinUrlPath(base, app, "reportUsage"), "https://backend.test/serverApp/reportUsage/");
    EXPECT_EQ(JoinUrlPath(base, app, "acceptMacAddress", std::string("00:11")),
              "https://backend.test/serverApp/acceptMacAddress/00:11/");
    EXPECT_EQ(JoinUrlPath(base), "https://backend.test/");
    EXPECT_EQ(JoinUrlPath(base, ""), "https://backend.test//");
    EXPECT_EQ(JoinUrlPath(std::string("https://backend.test/"), "x"), "https://backend.test//x/");
    EXPECT_EQ(JoinUrlPath(), "");
}

TEST(RedactedUrl, ShowsSchemeHostAndFirstSegmentOnly)
{
    const std::vector<TextCase> cases = {
        {"https://backend.test/login/alice/secret/", "https://backend.test/login/..."},
        {"https://backend.test/login", "https://backend.test/login"},
        {"https://backend.test/login/", "https://backend.test/login/"},
        {"https://backend.test/get?signature=abc", "https://backend.test/get/..."},
        {"https://user:pw@backend.test/a/b", "https://backend.test/a/..."},
        {"https://backend.test?token=1", "https://backend.test/..."},
        {"https://backend.test", "https://backend.test"},
        {"", ""},
    };
    for (const TextCase& item : cases)
        EXPECT_EQ(WebUtils::RedactedUrl(item.input), item.expected) << item.input;
}

TEST(HeaderLine, FieldsFromTrimmedLines)
{
    struct FieldCase
    {
        std::string line;
        bool field;
        std::string name;
        std::string value;
    };
    const std::vector<FieldCase> cases = {
        {"Content-Type: application/json", true, "Content-Type", "application/json"},
        {"X-Odd :: value: with colon", true, "X-Odd", "value: with colon"},
        {"HTTP/1.1 200 OK", false, "", ""},
        {"", false, "", ""},
        {"X-Empty:", false, "", ""},
        {"X-Blank:   ", false, "", ""},
        {":value", true, "", "value"},
    };
    for (const FieldCase& item : cases)
    {
        std::string name;
        std::string value;
        ASSERT_EQ(WebUtils::ParseHeaderField(item.line, name, value), item.field) << item.line;
        if (item.field)
        {
            EXPECT_EQ(name, item.name) << item.line;
            EXPECT_EQ(value, item.value) << item.line;
        }
    }
    EXPECT_EQ(WebUtils::TrimHeaderLine(" \t\xC2X-A: b\r\n"), "X-A: b");
}

TEST(UrlConnectionErrors, EachErrorTypeComesFromOneCurlResult)
{
    using Error = WebUtils::UrlConnection::ErrorType;
    const std::vector<std::pair<int, Error>> table = {
        {1, Error::UNSUPPORTED_PROTOCOL}, {3, Error::URL_MALFORMAT},   {47, Error::TOO_MANY_REDIRECTS},
        {6, Error::COULDNT_RESOLVE_HOST}, {7, Error::COULDNT_CONNECT}, {28, Error::TIMEOUT},
        {35, Error::SSL_CONNECT_ERROR},   {42, Error::CONNECTION_CANCELLED},
    };
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(static_cast<int>(table[i].second), static_cast<int>(i) + 1);
        EXPECT_EQ(WebUtils::UrlConnection::ErrorTypeForCurlResult(table[i].first, Error::SUCCESS), table[i].second);
    }
    // Any other result leaves the last error as it was.
    EXPECT_EQ(WebUtils::UrlConnection::ErrorTypeForCurlResult(23, Error::TIMEOUT), Error::TIMEOUT);
    EXPECT_EQ(WebUtils::UrlConnection::ErrorTypeForCurlResult(0, Error::COULDNT_CONNECT), Error::COULDNT_CONNECT);
}
