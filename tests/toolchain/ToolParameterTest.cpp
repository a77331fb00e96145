#include "toolchain/toolfactory/ToolFactory.h"

#include "support/GlmExpect.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace
{
std::shared_ptr<ToolParameter> Parse(const std::string& type, const std::string& value)
{
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("parameter");
    element.append_attribute("name") = "p";
    element.append_attribute("type") = type.c_str();
    element.append_attribute("value") = value.c_str();
    return ToolFactory::ParseParameter(element);
}

glm::mat4 Counting(float first)
{
    glm::mat4 m(0.0f);
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = first + static_cast<float>(i);
    return m;
}
} // namespace

TEST(ToolParameter, EachTypeReadsItsValueText)
{
    struct Case
    {
        const char* type;
        const char* value;
        std::function<void(const ToolParameter&)> check;
    };
    const Case cases[] = {
        {"int", " -42abc", [](const ToolParameter& p) { EXPECT_EQ(p.GetValue<int>(), -42); }},
        {"int", "x7", [](const ToolParameter& p) { EXPECT_EQ(p.GetValue<int>(), 0); }},
        // Out of range stops at the nearest integer instead of overflowing.
        {"int", "99999999999", [](const ToolParameter& p) { EXPECT_EQ(p.GetValue<int>(), INT_MAX); }},
        {"int", "-99999999999", [](const ToolParameter& p) { EXPECT_EQ(p.GetValue<int>(), INT_MIN); }},
        {"float", " 2.5e1x", [](const ToolParameter& p) { EXPECT_FLOAT_EQ(p.GetValue<float>(), 25.0f); }},
        {"float", "", [](const ToolParameter& p) { EXPECT_FLOAT_EQ(p.GetValue<float>(), 0.0f); }},
        {"string", "  a  b ", [](const ToolParameter& p) { EXPECT_EQ(p.GetValue<std::string>(), "  a  b "); }},
        {"vec2", "1 2 3", [](const ToolParameter& p) { ZvTest::ExpectNear(p.GetValue<glm::vec2>(), glm::vec2(1, 2)); }},
        // Short vectors keep the zero of the components they lack.
        {"vec3", "1\t-2", [](const ToolParameter& p) { ZvTest::ExpectNear(p.GetValue<glm::vec3>(), glm::vec3(1, -2, 0)); }},
        {"vec4", " 1\n2 3 4 ", [](const ToolParameter& p) {
             ZvTest::ExpectNear(p.GetValue<glm::vec4>(), glm::vec4(1, 2, 3, 4));
         }},
        {"quat", "1 0 0 0", [](const ToolParameter& p) {
             ZvTest::ExpectNear(p.GetValue<glm::quat>() * glm::vec3(1, 2, 3), glm::vec3(1, 2, 3));
         }},
        {"quat", "0 0 0 1", [](const ToolParameter& p) {
             ZvTest::ExpectNear(p.GetValue<glm::quat>() * glm::vec3(1, 2, 3), glm::vec3(-1, -2, 3));
         }},
        // A short quaternion keeps the identity's remaining components.
        {"quat", "0.5", [](const ToolParameter& p) {
             const glm::quat q = p.GetValue<glm::quat>();
             ZvTest::ExpectNear(glm::vec4(q.w, q.x, q.y, q.z), glm::vec4(0.5f, 0, 0, 0));
         }},
        {"quat", "", [](const ToolParameter& p) {
             const glm::quat q = p.GetValue<glm::quat>();
             ZvTest::ExpectNear(glm::vec4(q.w, q.x, q.y, q.z), glm::vec4(1, 0, 0, 0));
         }},
        {"mat3", "1 2 3 4 5 6 7 8 9", [](const ToolParameter& p) {
             const glm::mat3 m = p.GetValue<glm::mat3>();
             ZvTest::ExpectNear(m[0], glm::vec3(1, 2, 3));
             ZvTest::ExpectNear(m[2], glm::vec3(7, 8, 9));
         }},
        {"mat3", "2 5", [](const ToolParameter& p) {
             const glm::mat3 m = p.GetValue<glm::mat3>();
             ZvTest::ExpectNear(m[0], glm::vec3(2, 5, 0));
             ZvTest::ExpectNear(m[1], glm::vec3(0, 1, 0));
             ZvTest::ExpectNear(m[2], glm::vec3(0, 0, 1));
         }},
        // Column by column: the thirteenth to fifteenth numbers are the translation.
        {"mat4", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", [](const ToolParameter& p) {
             const glm::mat4 m = p.GetValue<glm::mat4>();
             ZvTest::ExpectNear(m, Counting(1.0f));
             ZvTest::ExpectNear(glm::vec3(m * glm::vec4(0, 0, 0, 1)), glm::vec3(13, 14, 15));
         }},
        {"mat4", "", [](const ToolParameter& p) { ZvTest::ExpectNear(p.GetValue<glm::mat4>(), glm::mat4(1.0f)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.value + "\"");
        const std::shared_ptr<ToolParameter> parameter = Parse(c.type, c.value);
        ASSERT_TRUE(parameter);
        EXPECT_FALSE(parameter->IsEmpty());
        EXPECT_EQ(parameter->GetName(), "p");
        EXPECT_EQ(parameter->GetType(), c.type);
        c.check(*parameter);
    }
}

TEST(ToolParameter, MapsKeepTheLastOfANameAndAnswerMissingOnesWithTheEmptyParameter)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<component>
        <parameter name="colour" type="vec3" value="1 0 0"/>
        <parameter name="colour" type="vec3" value="0 1 0"/>
        <parameter name="size" type="double" value="2"/>
        <parameter name="count" type="Int" value="2"/>
        <other name="ignored" type="int" value="1"/>
        <parameter name="count" type="int" value="3"/>
        <parameter name="label" value="x"/>
    </component>)"));
    const ToolParameterMap parameters = ToolFactory::ReadParameters(document.child("component"));

    ZvTest::ExpectNear(ToolFactory::GetParameter(parameters, "colour")->GetValue<glm::vec3>(), glm::vec3(0, 1, 0));
    EXPECT_EQ(ToolFactory::GetParameter(parameters, "count")->GetValue<int>(), 3);

    // A type none of the nine keeps its name but holds no parameter.
    for (const char* name : {"size", "label"})
    {
        EXPECT_TRUE(ToolFactory::HasParameter(parameters, name)) << name;
        EXPECT_EQ(ToolFactory::GetParameter(parameters, name), &s_emptyParameter) << name;
    }
    EXPECT_FALSE(ToolFactory::HasParameter(parameters, "ignored"));
    const ToolParameter* missing = ToolFactory::GetParameter(parameters, "Colour");
    EXPECT_EQ(missing, &s_emptyParameter);
    EXPECT_TRUE(missing->IsEmpty());
    EXPECT_EQ(missing->GetName(), "");
    EXPECT_EQ(missing->GetType(), "");

    // Reading a kind that a parameter does not hold gives that kind's zero.
    EXPECT_EQ(missing->GetValue<std::string>(), "");
    ZvTest::ExpectNear(missing->GetValue<glm::mat4>(), glm::mat4(0.0f));
    const glm::quat q = missing->GetValue<glm::quat>();
    ZvTest::ExpectNear(glm::vec4(q.w, q.x, q.y, q.z), glm::vec4(0.0f));
    EXPECT_EQ(ToolFactory::GetParameter(parameters, "colour")->GetValue<int>(), 0);
    ZvTest::ExpectNear(ToolFactory::GetParameter(parameters, "count")->GetValue<glm::vec4>(), glm::vec4(0.0f));
}

TEST(ToolParameter, MakeStringParameterReadsFourNumbersWithoutNameOrType)
{
    const std::unique_ptr<TypedToolParameter<glm::vec4>> parameter(ToolFactory::MakeStringParameter("1 0 0 1"));
    ZvTest::ExpectNear(parameter->m_value, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(parameter->GetName(), "");
    EXPECT_EQ(parameter->GetType(), "");
    EXPECT_FALSE(parameter->IsEmpty());

    const std::unique_ptr<TypedToolParameter<glm::vec4>> shortOne(ToolFactory::MakeStringParameter("0.5 0.25"));
    ZvTest::ExpectNear(shortOne->m_value, glm::vec4(0.5f, 0.25f, 0, 0));
}
