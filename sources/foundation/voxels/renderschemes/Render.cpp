#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
constexpr float kDarkThreshold = -4.0f;
constexpr float kDarkBrightness = -19.0f;

bool IsChannel(int channel)
{
    if (channel >= 0 && channel <= 3)
        return true;
    LogMessage(LogWarning, "Channel %d is outside 0..3; ignored.", channel);
    return false;
}

template <typename P>
P* FindByName(std::vector<P>& parameters, const std::string& name)
{
    for (P& parameter : parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

// Tries every subset of the remaining options, the one without the last option first.
void Combine(std::vector<RenderSchemes::Render::Option>& chosen, std::vector<RenderSchemes::Render::Option> remaining,
             const std::function<void(const std::vector<RenderSchemes::Render::Option>&)>& build)
{
    if (remaining.empty())
    {
        build(chosen);
        return;
    }
    RenderSchemes::Render::Option last = remaining.back();
    remaining.pop_back();
    Combine(chosen, remaining, build);
    chosen.push_back(std::move(last));
    Combine(chosen, remaining, build);
    chosen.pop_back();
}
} // namespace

RenderSchemes::Render::Render() = default;

RenderSchemes::Render::Render(const std::string& renderName, const std::string& fragmentShader,
                              const std::string& vertexShader, const std::string& defines)
    : name(renderName),
      defaultDefines(defines),
      fshader(fragmentShader),
      vshader(vertexShader),
      thresholdLowValues(kDarkThreshold)
{
}

std::vector<std::pair<std::vector<RenderSchemes::Render::Option>, std::string>> RenderSchemes::Render::EnumerateVariants(
    const std::string& defaultDefines, const std::vector<Option>& options, std::map<std::string, Rule>& rules)
{
    std::vector<std::pair<std::vector<Option>, std::string>> result;
    std::vector<Option> chosen;
    Combine(chosen, options, [&](const std::vector<Option>& combination) {
        std::string suffix = defaultDefines;
        for (const Option& option : combination)
            suffix += "-" + option.defines;
        auto isChosen = [&combination](const std::string& optionName) {
            return std::any_of(combination.begin(), combination.end(),
                               [&optionName](const Option& option) { return option.name == optionName; });
        };
        for (const Option& option : combination)
        {
            const Rule& rule = rules[option.name];
            for (const std::string& needed : rule.activated)
                if (!isChosen(needed))
                    return;
            for (const std::string& forbidden : rule.deactivated)
                if (isChosen(forbidden))
                    return;
        }
        result.emplace_back(combination, suffix);
    });
    return result;
}

void RenderSchemes::Render::Reload(const std::vector<Option>& extraOptions)
{
    variants.clear();
    LogMessage(LogInfo, "Compiling %s %s", vshader.c_str(), fshader.c_str());
    std::vector<Option> all = options;
    all.insert(all.end(), extraOptions.begin(), extraOptions.end());
    for (auto& [combination, suffix] : EnumerateVariants(defaultDefines, all, rules))
    {
        LogMessage(LogInfo, "Variant %s", suffix.c_str());
        Variant variant;
        for (const Option& option : combination)
            variant.options[option.name] = option;
        variant.shader = std::make_shared<TQ::Shader>();
        variant.vertexFile = vshader + ".vs";
        variant.fragmentFile = fshader + suffix + ".fs";
        variants.push_back(std::move(variant));
    }
}

void RenderSchemes::Render::SetOptionsAndRules(const std::vector<Option>& newOptions,
                                               const std::map<std::string, Rule>& newRules)
{
    if (&newOptions != &options)
        options = newOptions;
    if (&newRules != &rules)
        rules = newRules;
}

RenderSchemes::Render::Parameter* RenderSchemes::Render::FindFloatParameter(const std::string& parameterName)
{
    return FindByName(floatParameters, parameterName);
}

RenderSchemes::Render::Vec2Parameter* RenderSchemes::Render::FindVec2Parameter(const std::string& parameterName)
{
    return FindByName(vec2Parameters, parameterName);
}

RenderSchemes::Render::Vec3Parameter* RenderSchemes::Render::FindVec3Parameter(const std::string& parameterName)
{
    return FindByName(vec3Parameters, parameterName);
}

RenderSchemes::Render::Vec4Parameter* RenderSchemes::Render::FindVec4Parameter(const std::string& parameterName)
{
    return FindByName(vec4Parameters, parameterName);
}

TQ::Shader* RenderSchemes::Render::GetShader() const
{
    if (activeVariant < 0)
        return nullptr;
    return GetVariantShader(static_cast<size_t>(activeVariant));
}

TQ::Shader* RenderSchemes::Render::GetVariantShader(size_t i) const
{
    if (i >= variants.size() || !variants[i].shader)
        return nullptr;
    const Variant& variant = variants[i];
    if (!variant.shader->WasBuilt())
    {
        const TQ::FileHandle vertexFile = TQ::FileSystem::OpenFile("shaders/DVR/" + variant.vertexFile);
        const TQ::FileHandle fragmentFile = TQ::FileSystem::OpenFile("shaders/DVR/" + variant.fragmentFile);
        variant.shader->Build("", name, vertexFile, fragmentFile, TQ::FileHandle());
    }
    return variant.shader.get();
}

void RenderSchemes::Render::SetActiveVariant(int n)
{
    const int count = static_cast<int>(variants.size());
    if (n >= 0 && n < count)
    {
        activeVariant = n;
        ActivateVariant();
        return;
    }
    LogMessage(LogWarning, "Attempt to set active variant to %d ignored; only %d variants exist for current shader.", n,
               count);
    ZVLOG_LOCATION();
}

void RenderSchemes::Render::ResetParametersStatus()
{
    for (Parameter& p : floatParameters)
        p.status = false;
    for (Vec2Parameter& p : vec2Parameters)
        p.status = false;
    for (Vec3Parameter& p : vec3Parameters)
        p.status = false;
    for (Vec4Parameter& p : vec4Parameters)
        p.status = false;
}

void RenderSchemes::Render::SetParametersStatusIfName(const char* uniform, int type)
{
    auto mark = [uniform](auto& parameters) {
        for (auto& parameter : parameters)
            if (parameter.uniform == uniform)
                parameter.status = true;
    };
    switch (type)
    {
    case TQ::Shader::TQ_FLOAT: mark(floatParameters); break;
    case TQ::Shader::TQ_FLOAT_VEC2: mark(vec2Parameters); break;
    case TQ::Shader::TQ_FLOAT_VEC3: mark(vec3Parameters); break;
    case TQ::Shader::TQ_FLOAT_VEC4: mark(vec4Parameters); break;
    default: break;
    }
}

void RenderSchemes::Render::ActivateVariant()
{
    ResetParametersStatus();
    TQ::Shader* shader = GetShader();
    if (!shader)
        return;
    shader->FirstUniform();
    std::string uniformName;
    while (const TQ::Shader::UniformInfo* info = shader->NextUniform(uniformName))
        if (info->location != -1)
            SetParametersStatusIfName(uniformName.c_str(), info->type);
}

std::set<std::string> RenderSchemes::Render::ActiveOptionNames() const
{
    std::set<std::string> names;
    if (activeVariant >= 0 && activeVariant < static_cast<int>(variants.size()))
        for (const auto& entry : variants[activeVariant].options)
            names.insert(entry.first);
    return names;
}

bool RenderSchemes::Render::IsOptionEnabled(const std::string& optionName) const
{
    return ActiveOptionNames().count(optionName) != 0;
}

void RenderSchemes::Render::EnableOption(const std::string& optionName, bool enable, bool applyRules)
{
    std::set<std::string> wanted = ActiveOptionNames();
    const bool isOn = wanted.count(optionName) != 0;
    if (isOn == enable)
        return;
    if (enable)
        wanted.insert(optionName);
    else
        wanted.erase(optionName);

    for (size_t i = 0; i < variants.size(); ++i)
    {
        std::set<std::string> names;
        for (const auto& entry : variants[i].options)
            names.insert(entry.first);
        if (names == wanted)
        {
            activeVariant = static_cast<int>(i);
            ActivateVariant();
            return;
        }
    }

    if (applyRules)
    {
        auto rule = rules.find(optionName);
        if (rule == rules.end())
        {
            ActivateVariant();
            return;
        }
        // No variant holds the wanted combination: switch off what the rule forbids,
        // then switch the option on.
        const std::vector<std::string> deactivated = rule->second.deactivated;
        for (const std::string& conflicting : deactivated)
        {
            const bool ownOption = std::any_of(options.begin(), options.end(),
                                               [&conflicting](const Option& o) { return o.name == conflicting; });
            if (ownOption && IsOptionEnabled(conflicting))
                EnableOption(conflicting, false, true);
        }
        EnableOption(optionName, true, false);
        return;
    }
    ActivateVariant();
}

void RenderSchemes::Render::Apply()
{
    TQ::Shader* shader = GetShader();
    if (!shader)
        return;
    shader->Use();
    for (const Parameter& p : floatParameters)
    {
        const int location = shader->GetUniform(p.uniform).location;
        if (location == -1)
            continue;
        const float value = p.GetValue();
        glUniform1fv(location, 1, &value);
    }
    for (const Vec2Parameter& p : vec2Parameters)
    {
        const int location = shader->GetUniform(p.uniform).location;
        if (location == -1)
            continue;
        const glm::vec2 value = p.GetValue();
        glUniform2fv(location, 1, &value.x);
    }
    for (const Vec3Parameter& p : vec3Parameters)
    {
        const int location = shader->GetUniform(p.uniform).location;
        if (location == -1)
            continue;
        const glm::vec3 value = p.GetValue();
        glUniform3fv(location, 1, &value.x);
    }
    for (const Vec4Parameter& p : vec4Parameters)
    {
        const int location = shader->GetUniform(p.uniform).location;
        if (location == -1)
            continue;
        const glm::vec4 value = p.GetValue();
        glUniform4fv(location, 1, &value.x);
    }
}

glm::vec2 RenderSchemes::Render::GetNativeThreshold(int channel, bool multiChannel)
{
    channel = std::clamp(channel, 0, 3);
    // A slider the render lacks counts as neutral: no contrast change, full
    // brightness, the whole window and no threshold.
    auto floatValue = [this](const char* n, float neutral) {
        const Parameter* p = FindFloatParameter(n);
        return p ? p->GetValue() : neutral;
    };
    auto vec2Value = [this](const char* n, glm::vec2 neutral) {
        const Vec2Parameter* p = FindVec2Parameter(n);
        return p ? p->GetValue() : neutral;
    };
    auto vec4Component = [this, channel](const char* n, float neutral) {
        const Vec4Parameter* p = FindVec4Parameter(n);
        return p ? p->GetValue()[channel] : neutral;
    };

    const float contrast = floatValue("Contrast", 1.0f) * vec4Component("Contrast", 1.0f);
    const glm::vec2 threshold = vec2Value("Threshold", glm::vec2(0.0f, 1.0f));
    float brightness = floatValue("Brightness", 1.0f);
    const glm::vec2 window = vec2Value("Window", glm::vec2(0.0f, 1.0f));
    float lo = threshold.x;
    float hi = threshold.y;
    float wlo = window.x;
    float whi = window.y;
    if (multiChannel)
    {
        hi = std::min(threshold.y, vec4Component("RGBA Threshold High", 1.0f));
        lo = std::min(std::max(threshold.x, vec4Component("RGBA Threshold Low", 0.0f)), hi);
        whi = std::min(window.y, vec4Component("RGBA Window High", 1.0f));
        wlo = std::min(std::max(window.x, vec4Component("RGBA Window Low", 0.0f)), whi);
        if (channel == 3)
        {
            brightness *= floatValue("Brightness  Ch. 4", 1.0f);
        }
        else
        {
            const Vec3Parameter* p = FindVec3Parameter("Brightness");
            brightness *= p ? p->GetValue()[channel] : 1.0f;
        }
    }
    // The data value where the display response first reaches 1/65535.
    const float x = std::pow(1.5259022e-05f / brightness, 1.0f / contrast) * (whi - wlo) + wlo;
    return glm::vec2(std::max(x, std::max(lo, wlo)), hi);
}

std::pair<glm::vec4, glm::vec4> RenderSchemes::Render::GetNativeThresholds(int channelCount)
{
    glm::vec4 low(0.0f);
    glm::vec4 high(0.0f);
    if (channelCount == 1)
    {
        const glm::vec2 t = GetNativeThreshold(0, false);
        low = glm::vec4(t.x);
        high = glm::vec4(t.y);
    }
    else
    {
        for (int c = 0; c < 4; ++c)
        {
            const glm::vec2 t = GetNativeThreshold(c, true);
            low[c] = t.x;
            high[c] = t.y;
        }
        for (int c = std::max(channelCount, 0); c < 4; ++c)
        {
            low[c] = 0.0f;
            high[c] = 0.0f;
        }
    }
    return {glm::clamp(low, 0.0f, 1.0f), glm::clamp(high, 0.0f, 1.0f)};
}

void RenderSchemes::Render::SetSliderValue(int i, float v)
{
    if (IsChannel(i))
        sliderValues[i] = v;
}

bool RenderSchemes::Render::SetChannelBrightness(int channel, bool fromMemory, float value)
{
    if (!IsOptionEnabled("COLORRGB") && channel == 0)
    {
        Parameter* p = FindFloatParameter("Brightness");
        if (!p)
            return false;
        p->value = fromMemory ? sliderValues[0] : value;
        return true;
    }
    if (channel > 2)
    {
        Parameter* p = FindFloatParameter("Brightness  Ch. 4");
        if (!p)
            return false;
        p->value = fromMemory ? sliderValues[3] : value;
        return true;
    }
    Vec3Parameter* p = FindVec3Parameter("Brightness");
    if (!p)
        return false;
    p->value[channel] = fromMemory ? sliderValues[channel] : value;
    return true;
}

void RenderSchemes::Render::SaveSliderValue(int channel)
{
    if (!IsChannel(channel))
        return;
    if (!IsOptionEnabled("COLORRGB") && channel == 0)
    {
        if (const Parameter* p = FindFloatParameter("Brightness"))
            sliderValues[0] = p->value;
    }
    else if (channel > 2)
    {
        if (const Parameter* p = FindFloatParameter("Brightness  Ch. 4"))
            sliderValues[3] = p->value;
    }
    else if (const Vec3Parameter* p = FindVec3Parameter("Brightness"))
    {
        sliderValues[channel] = p->value[channel];
    }
    for (const Vec4Parameter& p : vec4Parameters)
    {
        if (p.name == "RGBA Threshold High")
            thresholdHighValues[channel] = p.value[channel];
        if (p.name == "RGBA Threshold Low")
            thresholdLowValues[channel] = p.value[channel];
    }
}

void RenderSchemes::Render::ToggleThresholdByChannel(int channel, bool on)
{
    if (!IsChannel(channel))
        return;
    for (Vec4Parameter& p : vec4Parameters)
    {
        if (p.name == "RGBA Threshold High")
            p.value[channel] = on ? thresholdHighValues[channel] : kDarkThreshold;
        if (p.name == "RGBA Threshold Low")
            p.value[channel] = on ? thresholdLowValues[channel] : kDarkThreshold;
    }
}

void RenderSchemes::Render::ToggleIntensityByChannel(int channel, bool on, RenderSliderSharing* sharing)
{
    if (!IsChannel(channel))
        return;
    SetChannelBrightness(channel, on, kDarkBrightness);
    if (!sharing)
        return;
    const std::string text = Json::writeString(Json::StreamWriterBuilder(), Serialize());
    if (!sharing->IsPlayingBack())
        sharing->ShareShaderUniforms(text, sharing->IsCurrentProjectAttached());
    sharing->RecomputeChannelStatistics();
}
