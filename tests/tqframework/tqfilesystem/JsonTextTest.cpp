#include "tqframework/tqfilesystem/JsonText.h"

#include <gtest/gtest.h>

namespace
{
TEST(JsonTextTest, TextThatIsNoJsonIsRefusedWithItsReason)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case
    {
        const char* name;
        std::string text;
        bool allowComments;
        bool parses;
    };
    const Case cases[] = {
        {"object", "{\"a\": [1, 2]}", false, true},
        {"comment allowed", "// note\n{\"a\": 1}", true, true},
        {"comment refused", "// note\n{\"a\": 1}", false, false},
        {"cut short", "{\"a\":", false, false},
        // The parser throws past its nesting limit rather than returning.
        {"nested too deep", deep, false, false},
    };
    for (const Case& c : cases)
    {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = c.allowComments;
        Json::Value value("before");
        std::string errors;
        EXPECT_EQ(TQ::ParseJson(builder, c.text, value, errors), c.parses) << c.name;
        if (c.parses)
            EXPECT_EQ(value["a"].isNull(), false) << c.name;
        else
            EXPECT_FALSE(errors.empty()) << c.name;
    }
}
} // namespace
