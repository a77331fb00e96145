#pragma once

#include "support/gl/ResourceFolder.h"

#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// A project's render state with two renders of the menu's parameters: "Volume" and
// "Surface". Their options are A, B, GRAD, DIFF, COLORMAP and D (hidden while A is
// on), at most one on at a time; every variant is a small program that uses the
// float and vec2 uniforms, so those parameters are active. Needs a GL context.
class TestRenderSchemes
{
public:
    // Options by name and, for each, the options it switches off when it comes on;
    // without an entry an option switches off every other.
    struct Options
    {
        std::vector<std::string> names;
        std::map<std::string, std::vector<std::string>> conflicts;
    };

    TestRenderSchemes() : TestRenderSchemes(Options{{"A", "B", "GRAD", "DIFF", "COLORMAP", "D"}, {}}) {}
    explicit TestRenderSchemes(Options options) : m_options(std::move(options))
    {
        RenderSchemes::SchemeRenders() = {MakeRender("Volume"), MakeRender("Surface")};
        schemes = std::make_unique<RenderSchemes>();
    }
    ~TestRenderSchemes()
    {
        schemes.reset();
        RenderSchemes::SchemeRenders().clear();
    }
    RenderSchemes::Render& Current() { return schemes->GetCurrentRender(); }

    std::unique_ptr<RenderSchemes> schemes;

private:
    using Render = RenderSchemes::Render;

    template <typename T>
    static RenderParameter<T> Parameter(const std::string& name, const std::string& uniform, T value, T min, T max,
                                        bool logScale)
    {
        RenderParameter<T> p;
        p.name = name;
        p.uniform = uniform;
        p.value = value;
        p.min = min;
        p.max = max;
        p.logScale = logScale;
        return p;
    }

    Render MakeRender(const std::string& name)
    {
        Render render(name, "SliderAreaTest", "DVR", "");
        const float lo = std::log(1.0f / 64.0f);
        render.GetFloatVect() = {
            Parameter<float>("Brightness", "u_intensity", 0.0f, -4.0f, 4.0f, true),
            Parameter<float>("Contrast", "u_contrast", 1.0f, 0.1f, 4.0f, false),
            Parameter<float>("Opacity", "u_opacity", 0.5f, 0.0f, 1.0f, false),
            Parameter<float>("Performance", "u_performance", 1.0f, 1.0f, 4.0f, false),
            Parameter<float>("Brightness  Ch. 4", "u_intensity_alpha", 0.75f, 0.0f, 2.0f, false),
        };
        render.GetVect2() = {
            Parameter<glm::vec2>("Threshold", "u_threshold", {0.25f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, false),
            Parameter<glm::vec2>("Window", "u_select", {0.0f, 1.0f}, {lo, lo}, {0.0f, 0.0f}, false),
        };
        render.GetVect3() = {
            Parameter<glm::vec3>("Brightness", "u_intensity_rgb", {0.1f, 0.0f, 0.3f}, glm::vec3(0.0f),
                                 glm::vec3(2.0f), false),
        };
        render.GetVect4() = {
            Parameter<glm::vec4>("Contrast", "u_channelContrasts", {1.5f, 2.5f, 3.5f, 0.5f}, glm::vec4(0.1f),
                                 glm::vec4(4.0f), false),
            Parameter<glm::vec4>("RGBA Threshold Low", "u_tl", {0.1f, 0.2f, 0.3f, 0.4f}, glm::vec4(0.0f),
                                 glm::vec4(1.0f), false),
            Parameter<glm::vec4>("RGBA Threshold High", "u_th", {0.6f, 0.7f, 0.8f, 1.0f}, glm::vec4(0.0f),
                                 glm::vec4(1.0f), false),
        };
        const std::vector<std::string>& names = m_options.names;
        std::vector<Render::Option> options;
        std::map<std::string, Render::Rule> rules;
        for (const std::string& option : names)
        {
            Render::Option o;
            o.name = option;
            o.text = option + " text";
            o.icon = "blank.pvr";
            o.defines = option;
            o.hideif = option == "D" ? "A" : "";
            o.addDivider = option == "COLORMAP" ? "True" : "";
            options.push_back(o);
            Render::Rule rule;
            rule.condition = option;
            const auto conflicts = m_options.conflicts.find(option);
            if (conflicts != m_options.conflicts.end())
                rule.deactivated = conflicts->second;
            else
                for (const std::string& other : names)
                    if (other != option)
                        rule.deactivated.push_back(other);
            rules[option] = rule;
        }
        render.SetOptionsAndRules(options, rules);
        std::map<std::string, Render::Rule> lookup = rules;
        for (const auto& variant : Render::EnumerateVariants("", options, lookup))
            m_folder.Write("shaders/DVR/SliderAreaTest" + variant.second + ".fs", kProgram);
        render.Reload({});
        return render;
    }

    static constexpr const char* kProgram = R"(#version 450 compatibility
uniform float u_intensity;
uniform float u_contrast;
uniform float u_opacity;
uniform float u_performance;
uniform vec2 u_threshold;
uniform vec2 u_select;
out vec4 o_color;
void main()
{
    o_color = vec4(u_intensity + u_contrast, u_opacity * u_performance, u_threshold.x + u_threshold.y,
                   u_select.x + u_select.y);
}
)";

    Options m_options;
    ResourceFolder m_folder;
};
} // namespace ZvTest
