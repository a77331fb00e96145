#include "tqframework/tqshader/ShaderSource.h"

#include <gtest/gtest.h>

using namespace TQ;

TEST(ShaderSource, EmptyDefinitionsLeaveTheSourceUntouched)
{
    const std::string source = "// header\n\n/* block\n comment */\n#version 450 core\r\nvoid main() {}\n";
    const AssembledShaderSource assembled = AssembleShaderSource("", source);
    EXPECT_EQ(assembled.text, source);
    EXPECT_EQ(assembled.insertedLines, 0);
    EXPECT_EQ(FindVersionPart(source), source.find("void"));
}

TEST(ShaderSource, DefinitionsGoAfterTheVersionLineWithALineDirective)
{
    const std::string source = "#version 450\nvoid main() {}\n";
    const AssembledShaderSource assembled = AssembleShaderSource(" FOO ; BAR= 1", source);
    EXPECT_EQ(assembled.text, "#version 450\n#define FOO\n#define BAR 1\n#line 2\nvoid main() {}\n");
    EXPECT_EQ(assembled.insertedLines, 3);
    // The stored source keeps its own line numbers in the listing.
    EXPECT_EQ(NumberedListing(assembled), " -2:\t#version 450\n"
                                          " -1:\t#define FOO\n"
                                          "  0:\t#define BAR 1\n"
                                          "  1:\t#line 2\n"
                                          "  2:\tvoid main() {}\n");
}

TEST(ShaderSource, VersionPartRecognition)
{
    struct Case
    {
        const char* source;
        size_t versionEnd;
    };
    const Case cases[] = {
        {"#version 330\nx", 13},
        {"  # version 430 compatibility\r\nx", 31},
        {"// c\n#version 450", 17},
        {"#versionx 450\n", 0},        // no blank after the word
        {"#version core\n", 0},        // no number
        {"void main(){}\n#version 450\n", 0},
        {"/* never closed\n#version 450\n", 0},
        {"#define A\n#version 450\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindVersionPart(c.source), c.versionEnd) << c.source;
}

TEST(ShaderSource, WithoutVersionDefinitionsLeadTheSource)
{
    const AssembledShaderSource assembled = AssembleShaderSource("X", "void main() {}");
    EXPECT_EQ(assembled.text, "#define X\n#line 1\nvoid main() {}");
}

TEST(ShaderSource, MalformedDefinitionEntriesAreLeftOut)
{
    std::vector<std::string> ignored;
    const std::vector<std::string> lines =
        ParseShaderDefinitions("GOOD;HAS2DIGITS;=1;V = a b;W=x-y;;_ok=_9", &ignored);
    EXPECT_EQ(lines, (std::vector<std::string>{"#define GOOD", "#define _ok _9"}));
    EXPECT_EQ(ignored, (std::vector<std::string>{"HAS2DIGITS", "=1", "V = a b", "W=x-y"}));
}
