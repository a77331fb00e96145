#include "tqframework/tqparameterreader.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TQ::Platform::MessageBoxResult;

TEST(ParameterReader, ReadsTheLeadingNumberOfAText)
{
    const struct
    {
        const char* text;
        int integer;
        float real;
    } cases[] = {
        {"  42abc", 42, 42.0f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {"-17", -17, -17.0f},
        {"+8", 8, 8.0f},
        {"\t\n 1.5cm", 1, 1.5f},
        {"-0.25e2x", 0, -25.0f},
        {".5", 0, 0.5f},
        {"+-3", 0, 0.0f},
        {"0x10", 0, 0.0f},
        {"2147483648", 2147483647, 2147483648.0f}, // integers stop at the nearest value that fits
        {"-9999999999999", -2147483647 - 1, -9999999999999.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ParameterReader reader(c.text);
        int integer = -1;
        float real = -1.0f;
        EXPECT_EQ(reader.GetInt(integer), c.integer);
        EXPECT_EQ(integer, c.integer);
        EXPECT_EQ(reader.GetFloat(real), c.real);
        EXPECT_EQ(real, c.real);
    }

    float real = 0.0f;
    EXPECT_EQ(ParameterReader("1e999").GetFloat(real), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ParameterReader("-1e60").GetFloat(real), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ParameterReader("1e-999").GetFloat(real), 0.0f);
    EXPECT_EQ(ParameterReader("-inf").GetFloat(real), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(ParameterReader("nan").GetFloat(real)));
}

TEST(ParameterReader, ReadsVectorsQuaternionsAndMatricesTokenByToken)
{
    glm::vec3 v3(9.0f);
    ParameterReader("1 2 3 4 5").GetVec3(v3);
    EXPECT_EQ(v3, glm::vec3(1, 2, 3));

    // Tokens that are no number read as 0, and so do components the text lacks.
    glm::vec4 v4(9.0f);
    ParameterReader(" 1.5cm\tx\n").GetVec4(v4);
    EXPECT_EQ(v4, glm::vec4(1.5f, 0, 0, 0));
    glm::vec2 v2(9.0f);
    ParameterReader("").GetVec2(v2);
    EXPECT_EQ(v2, glm::vec2(0, 0));

    glm::quat q(0.0f, 9.0f, 9.0f, 9.0f);
    ParameterReader("1 0 0 0").GetQuat(q);
    EXPECT_EQ(q, glm::quat(1, 0, 0, 0));
    ParameterReader("0.5 1 2 3").GetQuat(q);
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.z, 3.0f);

    // Column-major: the first three tokens are the first column.
    glm::mat3 m3(0.0f);
    ParameterReader("1 2 3 4 5 6 7 8 9").GetMat3(m3);
    EXPECT_EQ(m3[0], glm::vec3(1, 2, 3));
    EXPECT_EQ(m3[2], glm::vec3(7, 8, 9));
    glm::mat4 m4(5.0f);
    ParameterReader("1 2").GetMat4(m4);
    EXPECT_EQ(m4[0], glm::vec4(1, 2, 0, 0));
    EXPECT_EQ(m4[3], glm::vec4(0, 0, 0, 0));
}

TEST(ParameterReader, WritesTheFixedTextForms)
{
    EXPECT_EQ(ParameterReader::SetInt(-42), "-42");
    EXPECT_EQ(ParameterReader::SetInt(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(ParameterReader::SetFloat(0.1f), "0.100000");
    EXPECT_EQ(ParameterReader::SetFloat(-0.5f), "-0.500000");
    EXPECT_EQ(ParameterReader::SetFloat(1e10f), "10000000000.000000");
    EXPECT_EQ(ParameterReader::SetBool(true), "True");
    EXPECT_EQ(ParameterReader::SetBool(false), "False");
    EXPECT_EQ(ParameterReader::SetVec2(glm::vec2(0.5f, 1)), "0.500000 1.000000");
    EXPECT_EQ(ParameterReader::SetVec3(glm::vec3(1, 2.5f, -3)), "1.000000 2.500000 -3.000000");
    EXPECT_EQ(ParameterReader::SetVec4(glm::vec4(1, 2, 3, 4)), "1.000000 2.000000 3.000000 4.000000");
    EXPECT_EQ(ParameterReader::SetQuat(glm::quat(1, 0, 0, 0)), "1.000000 0.000000 0.000000 0.000000");
    EXPECT_EQ(ParameterReader::SetQuat(glm::quat(4, 1, 2, 3)), "4.000000 1.000000 2.000000 3.000000");
    glm::mat3 m3(1.0f);
    m3[1][0] = 7.0f;
    EXPECT_EQ(ParameterReader::SetMat3(m3),
              "1.000000 0.000000 0.000000 7.000000 1.000000 0.000000 0.000000 0.000000 1.000000");
}

TEST(ParameterReader, MatrixSurvivesWritingAndReading)
{
    glm::mat4 original;
    for (int i = 0; i < 16; ++i)
        original[i / 4][i % 4] = static_cast<float>(i) * 1.25f - 7.5f;
    glm::mat4 read(0.0f);
    ParameterReader(ParameterReader::SetMat4(original)).GetMat4(read);
    EXPECT_EQ(read, original);
}

TEST(ParameterReader, CountsWhitespaceSeparatedComponents)
{
    EXPECT_EQ(ParameterReader(" 1\t2\n3 ").GetComponentCount(), 3);
    EXPECT_EQ(ParameterReader("").GetComponentCount(), 0);
    EXPECT_EQ(ParameterReader(" \r\n ").GetComponentCount(), 0);
    EXPECT_EQ(SplitOnWhitespace("  a\t\tbc \n d"), (std::vector<std::string>{"a", "bc", "d"}));
}

TEST(ParameterReader, BoolAcceptsFourTextsAndReportsAnyOther)
{
    ZvTest::LogCapture log;
    ZvTest::ScriptedMessageBoxes boxes;
    const std::pair<const char*, bool> accepted[] = {{"True", true}, {"1", true}, {"False", false}, {"0", false}};
    for (const auto& [text, expected] : accepted)
    {
        bool value = !expected;
        ParameterReader(text).GetBool(value);
        EXPECT_EQ(value, expected) << text;
    }
    EXPECT_TRUE(boxes.Shown().empty());

    for (const char* text : {"true", "yes", "", "True "})
    {
        bool value = true;
        boxes.Push(MessageBoxResult::Cancel); // Continue
        ParameterReader(text).GetBool(value);
        EXPECT_FALSE(value) << text;
    }
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text.rfind("Wrong string value for Bool variable. Got true, expected \"True\" or \"False\"\n", 0),
              0u);
    EXPECT_NE(shown[0].caption.find("tqparameterreader"), std::string::npos);
    EXPECT_TRUE(log.Contains("Got yes, expected"));

    // Ignore silences the site for the rest of the run.
    boxes.Push(MessageBoxResult::No);
    bool value = true;
    ParameterReader("TRUE").GetBool(value);
    ParameterReader("no").GetBool(value);
    EXPECT_FALSE(value);
    EXPECT_EQ(boxes.Shown().size(), 5u);
}
