#include "foundation/voxels/renderschemes/RenderSchemeFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>

namespace
{
using Render = RenderSchemes::Render;

Render::Option MakeOption(const std::string& name, const std::string& defines)
{
    Render::Option option;
    option.name = name;
    option.defines = defines;
    return option;
}

std::vector<std::string> Suffixes(const std::vector<std::pair<std::vector<Render::Option>, std::string>>& variants)
{
    std::vector<std::string> suffixes;
    for (const auto& variant : variants)
        suffixes.push_back(variant.second);
    return suffixes;
}

Render ParseOne(const char* xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml));
    return RenderSchemeFile::ParseRender(document.first_child().child("render"));
}
} // namespace

TEST(RenderVariants, EveryCombinationInGenerationOrderFilteredByRules)
{
    const std::vector<Render::Option> ab = {MakeOption("A", "a"), MakeOption("B", "b")};
    struct Case
    {
        const char* title;
        std::map<std::string, Render::Rule> rules;
        std::string defaultDefines;
        std::vector<std::string> suffixes;
    };
    Render::Rule aInactiveB{"A", {}, {"B"}};
    Render::Rule aActiveB{"A", {"B"}, {}};
    const std::vector<Case> cases = {
        {"no rules", {}, "", {"", "-a", "-b", "-b-a"}},
        {"fixed head", {}, "_x", {"_x", "_x-a", "_x-b", "_x-b-a"}},
        {"A inactive B", {{"A", aInactiveB}}, "", {"", "-a", "-b"}},
        {"A active B", {{"A", aActiveB}}, "", {"", "-b", "-b-a"}},
    };
    for (Case c : cases)
        EXPECT_EQ(Suffixes(Render::EnumerateVariants(c.defaultDefines, ab, c.rules)), c.suffixes) << c.title;

    // Options are chosen latest first: {B, A} holds B, then A.
    std::map<std::string, Render::Rule> rules;
    const auto variants = Render::EnumerateVariants("", ab, rules);
    ASSERT_EQ(variants.size(), 4u);
    ASSERT_EQ(variants[3].first.size(), 2u);
    EXPECT_EQ(variants[3].first[0].name, "B");
    EXPECT_EQ(variants[3].first[1].name, "A");
    // Looking rules up leaves an empty one for every option.
    EXPECT_EQ(rules.size(), 2u);
    EXPECT_TRUE(rules["A"].deactivated.empty());

    // No options at all: one variant whose suffix is the fixed head.
    std::map<std::string, Render::Rule> none;
    EXPECT_EQ(Suffixes(Render::EnumerateVariants("_d", {}, none)), std::vector<std::string>{"_d"});
}

TEST(RenderSchemeFileParsing, RenderElementWithParametersOptionsAndRules)
{
    const Render render = ParseOne(R"(<Schemes>
      <render name="Volume" fshader="Vol" vshader="Box">
        <defaultDefines list="_q"/>
        <defaultDefines list="_ignored"/>
        <parameter type="float" name="Opacity" uniform="u_opacity" logScale="true" unit="yes" min="0" max="1" default="1"/>
        <parameter type="float" name="Gain" uniform="u_gain" logScale="true" min="-4" max="4" default="2"/>
        <parameter type="float" name="Plain" uniform="u_plain" logScale="no" double="true" multiChannel="1" default="0.25"/>
        <parameter type="vec3" name="Short" uniform="u_short" default="1 2"/>
        <parameter type="vec4" name="Colour" uniform="u_colour" min="0 0 0 0" max="1 1 1 1" default="0.1 0.2 0.3 0.4"/>
        <parameter type="Float" name="Skipped" uniform="u_skipped"/>
        <option name="A" text="First" icon="a.png" defines="a" hideif="h" addDivider="true"/>
        <option name="B" defines="b"/>
        <option_rule condition="A"><inactive name="B"/></option_rule>
        <option_rule condition="A"><active name="B"/><active name="C"/></option_rule>
      </render></Schemes>)");

    Render& r = const_cast<Render&>(render);
    EXPECT_EQ(r.GetName(), "Volume");
    EXPECT_EQ(r.GetFragmentShaderName(), "Vol");
    EXPECT_EQ(r.GetVertexShaderName(), "Box");
    EXPECT_EQ(r.GetDefaultDefines(), "_q");
    ASSERT_EQ(r.GetFloatVect().size(), 3u);
    EXPECT_TRUE(r.GetFloatVect()[0].unit);
    EXPECT_NEAR(r.GetFloatVect()[0].value, std::log(2.0f), 1e-6f);
    EXPECT_NEAR(r.GetFloatVect()[1].value, std::log(2.0f), 1e-6f);
    EXPECT_FALSE(r.GetFloatVect()[2].logScale);
    EXPECT_TRUE(r.GetFloatVect()[2].isDouble);
    EXPECT_TRUE(r.GetFloatVect()[2].multiChannel);
    EXPECT_FLOAT_EQ(r.GetFloatVect()[2].value, 0.25f);
    ASSERT_EQ(r.GetVect3().size(), 1u);
    EXPECT_EQ(r.GetVect3()[0].value, glm::vec3(1, 2, 0));
    ASSERT_EQ(r.GetVect4().size(), 1u);
    EXPECT_EQ(r.GetVect4()[0].value, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(r.GetVect2().empty());
    ASSERT_EQ(r.GetOptions().size(), 2u);
    EXPECT_EQ(r.GetOptions()[0].icon, "a.png");
    EXPECT_EQ(r.GetOptions()[0].addDivider, "true");
    // The later rule for A replaces the earlier one.
    ASSERT_EQ(r.GetRules().size(), 1u);
    EXPECT_EQ(r.GetRules().at("A").activated, (std::vector<std::string>{"B", "C"}));
    EXPECT_TRUE(r.GetRules().at("A").deactivated.empty());
    EXPECT_TRUE(r.GetVariants().empty());
    EXPECT_EQ(r.GetSliderValues(), glm::vec4(0.0f));
}

TEST(RenderSchemeFileParsing, GlobalOptionsCarryOnlyNameAndDefines)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        R"(<S><global_option name="ROI" defines="roi" text="x"/><render name="R"/><global_option name="CUT"/></S>)"));
    const auto globals = RenderSchemeFile::ParseGlobalOptions(document.first_child());
    ASSERT_EQ(globals.size(), 2u);
    EXPECT_EQ(globals[0].name, "ROI");
    EXPECT_EQ(globals[0].defines, "roi");
    EXPECT_TRUE(globals[0].text.empty());
    EXPECT_EQ(globals[1].name, "CUT");
}

TEST(RenderParameterValue, ValueHandedToTheShader)
{
    struct Case
    {
        const char* title;
        bool logScale, unit;
        float value, min, max, expected;
    };
    const float ln2 = std::log(2.0f);
    const std::vector<Case> cases = {
        {"linear", false, false, 0.3f, 0.0f, 1.0f, 0.3f},
        {"log, zero", true, false, 0.0f, -4.0f, 4.0f, 1.0f},
        {"log, ln 2", true, false, ln2, -4.0f, 4.0f, 2.0f},
        {"log unit, middle", true, true, std::log(1.5f), 0.0f, ln2, 0.5f},
        {"log unit, top", true, true, 0.0f, -4.0f, 0.0f, 1.0f},
        // The upper limit is e^max, not 1.
        {"log unit, beyond the range", true, true, 3.0f, 0.0f, ln2, 2.0f},
        {"log unit, below the range", true, true, -1.0f, 0.0f, ln2, std::exp(-1.0f) - 1.0f},
    };
    for (const Case& c : cases)
    {
        RenderParameter<float> p;
        p.logScale = c.logScale;
        p.unit = c.unit;
        p.value = c.value;
        p.min = c.min;
        p.max = c.max;
        EXPECT_NEAR(p.GetValue(), c.expected, 1e-5f) << c.title;
    }
    RenderParameter<glm::vec2> pair;
    pair.logScale = true;
    pair.unit = true;
    pair.min = glm::vec2(-4.0f);
    pair.max = glm::vec2(0.0f);
    pair.value = glm::vec2(-4.0f, 0.0f);
    EXPECT_NEAR(pair.GetValue().x, 0.0f, 1e-6f);
    EXPECT_NEAR(pair.GetValue().y, 1.0f, 1e-6f);
}
