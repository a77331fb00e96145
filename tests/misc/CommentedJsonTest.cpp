#include "misc/CommentedJson.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

TEST(CommentedJson, CommentsAreReadAndDamagedOrTooDeepDocumentsRefused)
{
    Json::Value document;
    EXPECT_TRUE(ParseCommentedJson("// points\n{\"a\": [1, 2] /* two */}", document));
    EXPECT_EQ(document["a"][1].asInt(), 2);

    // Nesting beyond the parser's depth limit, of arrays and of objects, and a cut document.
    std::string objects;
    for (int i = 0; i < 1008; ++i)
        objects += "{\"a\":";
    for (const std::string& text : {std::string(1008, '['), objects, std::string("{\"a\": [1,")})
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(ParseCommentedJson(text, document)) << text.substr(0, 20);
        EXPECT_TRUE(log.Contains("Error parsing json file")) << text.substr(0, 20);
    }
}
