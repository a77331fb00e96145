#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "foundation/voxels/renderschemes/RenderSettingKeys.h"
#include "foundation/voxels/renderschemes/TransferPoints.h"

#include "projectfileio/Project.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqparameterreader.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <json/json.h>

#include <charconv>
#include <cstdio>
#include <sstream>

namespace
{
using Render = RenderSchemes::Render;

// Options that belong to the session, not to a stored preset.
bool IsTransientOption(const std::string& name)
{
    return name == "ROI" || name == "CUT_PLANE";
}

// The text at single blanks: "a b " gives "a", "b" and "".
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    for (size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', start))
    {
        tokens.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    tokens.push_back(text.substr(start));
    return tokens;
}

std::string StoreText(const float* components, int count)
{
    std::string text;
    char buffer[64];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(buffer, sizeof(buffer), "%.5f", static_cast<double>(components[i]));
        if (i > 0)
            text += ' ';
        text += buffer;
    }
    return text;
}

std::string JsonText(const float* components, int count)
{
    std::ostringstream text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text << ' ';
        text << components[i];
    }
    return text.str();
}

template <typename P, typename F>
void ForEachSlider(const std::vector<P>& parameters, F&& visit)
{
    for (const P& p : parameters)
        visit(p.uniform, reinterpret_cast<const float*>(&p.value), P::kComponents);
}

template <typename F>
void ForEachSlider(const Render& render, const std::vector<Render::Parameter>& floats,
                   const std::vector<Render::Vec2Parameter>& vec2s, const std::vector<Render::Vec3Parameter>& vec3s,
                   const std::vector<Render::Vec4Parameter>& vec4s, F&& visit)
{
    (void)render;
    ForEachSlider(floats, visit);
    ForEachSlider(vec2s, visit);
    ForEachSlider(vec3s, visit);
    ForEachSlider(vec4s, visit);
}

// Gives every parameter of the list whose uniform matches the component values.
template <typename P>
void AssignComponents(std::vector<P>& parameters, const std::string& uniform, const std::vector<float>& values)
{
    if (static_cast<int>(values.size()) != P::kComponents)
        return;
    for (P& p : parameters)
        if (p.uniform == uniform)
            for (int i = 0; i < P::kComponents; ++i)
                reinterpret_cast<float*>(&p.value)[i] = values[static_cast<size_t>(i)];
}

std::string ReadStringSafely(const ProjectIO::DBAccessor& accessor, const std::string& key)
{
    try
    {
        return accessor.ReadString(key, "");
    }
    catch (const std::exception& e)
    {
        LogMessage(LogWarning, "Stored render setting %s is unreadable (%s); kept the default.", key.c_str(), e.what());
        return {};
    }
}

template <typename F>
auto LoadPointsSafely(const std::string& key, F&& load) -> decltype(load())
{
    try
    {
        return load();
    }
    catch (const std::exception& e)
    {
        LogMessage(LogWarning, "Stored transfer function %s is unreadable (%s); kept the default.", key.c_str(),
                   e.what());
        return {};
    }
}

bool ParseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}
} // namespace

// ---------------------------------------------------------------------------------
// One render's sliders.

std::map<std::string, std::string> Render::ToMap() const
{
    std::map<std::string, std::string> map;
    ForEachSlider(*this, floatParameters, vec2Parameters, vec3Parameters, vec4Parameters,
                  [&map](const std::string& uniform, const float* values, int count) {
                      map[uniform] = StoreText(values, count);
                  });
    return map;
}

Json::Value Render::Serialize() const
{
    Json::Value sliders(Json::objectValue);
    ForEachSlider(*this, floatParameters, vec2Parameters, vec3Parameters, vec4Parameters,
                  [&sliders](const std::string& uniform, const float* values, int count) {
                      sliders[uniform] = JsonText(values, count);
                  });
    return sliders;
}

void Render::Deserialize(const Json::Value& sliders)
{
    if (!sliders.isObject())
        return;
    for (const std::string& uniform : sliders.getMemberNames())
    {
        const Json::Value& member = sliders[uniform];
        // Only texts and numbers carry slider values.
        if (!member.isString() && !member.isNumeric())
            continue;
        const ParameterReader reader(member.asString());
        std::vector<float> values;
        switch (reader.GetComponentCount())
        {
        case 1: {
            float v = 0.0f;
            reader.GetFloat(v);
            values = {v};
            break;
        }
        case 2: {
            glm::vec2 v(0.0f);
            reader.GetVec2(v);
            values = {v.x, v.y};
            break;
        }
        case 3: {
            glm::vec3 v(0.0f);
            reader.GetVec3(v);
            values = {v.x, v.y, v.z};
            break;
        }
        case 4: {
            glm::vec4 v(0.0f);
            reader.GetVec4(v);
            values = {v.x, v.y, v.z, v.w};
            break;
        }
        default: continue;
        }
        AssignComponents(floatParameters, uniform, values);
        AssignComponents(vec2Parameters, uniform, values);
        AssignComponents(vec3Parameters, uniform, values);
        AssignComponents(vec4Parameters, uniform, values);
    }
}

// ---------------------------------------------------------------------------------
// The project's metadata store.

bool RenderSchemes::SaveShaderSettings(ProjectIO::Project& project, int preset)
{
    ProjectIO::DBAccessor accessor = project.GetDBAccessor();
    const std::string suffix = RenderPresetSuffix(preset);
    std::string key;
    bool written = true;
    const auto writeString = [&](const std::string& name, const std::string& value) {
        written = accessor.MakeKey(name, key) && accessor.WriteString(key, value) && written;
    };
    writeString("activeRenderer" + suffix,
                IsValidRender(currentRenderID) ? renders[currentRenderID].name : std::string());
    writeString("paletteHash" + suffix, currentPaletteID);
    written = accessor.MakeKey("transferFunctionColors" + suffix, key) &&
              SaveTransferColorPoints(accessor, key, transferFunction.GetColorPoints()) && written;
    written = accessor.MakeKey("transferFunctionOpacity" + suffix, key) &&
              SaveTransferAlphaPoints(accessor, key, transferFunction.GetAlphaPoints()) && written;

    for (const Render& render : renders)
    {
        const std::string prefix = RenderSliderPrefix(preset, render.name);
        std::string enabled;
        for (const std::string& name : render.ActiveOptionNames())
            if (!IsTransientOption(name))
                enabled += name + " ";
        writeString(prefix + "enabledOptions", enabled);
        for (const auto& [uniform, text] : render.ToMap())
            writeString(prefix + uniform, text);
    }
    return written;
}

void RenderSchemes::LoadShaderSettings(ProjectIO::Project& project, int preset)
{
    ProjectIO::DBAccessor accessor = project.GetDBAccessor();
    const std::string suffix = RenderPresetSuffix(preset);
    std::string key;
    std::string bytes;

    // The colour-map number that older parts of the project store; -2 is the
    // transfer function.
    int32_t number = 0;
    if (accessor.MakeKey("palette" + suffix, key) && accessor.Get(key, &bytes) &&
        ProjectIO::DBValueCodec::DecodeRawInt(bytes, number))
    {
        auto found = paletteIds.find(number);
        if (number >= 0 && found != paletteIds.end())
        {
            currentPaletteID = found->second;
            ReadBackCurrentPalette();
        }
        else if (number == -2)
        {
            currentPaletteID = k_transferFunctionPaletteID;
        }
    }

    const std::string hash = accessor.MakeKey("paletteHash" + suffix, key) ? ReadStringSafely(accessor, key) : "";
    if (hash == k_transferFunctionPaletteID)
    {
        currentPaletteID = hash;
    }
    else if (!hash.empty())
    {
        currentPaletteID = hash;
        ReadBackCurrentPalette();
    }

    std::vector<TransferFunction::ColorPoint> colors;
    std::vector<TransferFunction::AlphaPoint> alphas;
    if (accessor.MakeKey("transferFunctionColors" + suffix, key))
        colors = LoadPointsSafely(key, [&] { return LoadTransferColorPoints(accessor, key, {}); });
    if (accessor.MakeKey("transferFunctionOpacity" + suffix, key))
        alphas = LoadPointsSafely(key, [&] { return LoadTransferAlphaPoints(accessor, key, {}); });
    transferFunction = TransferFunction(colors, alphas);

    for (Render& render : renders)
    {
        std::string prefix;
        if (!accessor.MakeKey(RenderSliderPrefix(preset, render.name), prefix))
            continue;
        std::vector<std::pair<std::string, std::string>> records;
        try
        {
            accessor.ReadAllStrings(prefix, records);
        }
        catch (const std::exception& e)
        {
            LogMessage(LogWarning, "Stored settings of render %s are unreadable (%s); kept the defaults.",
                       render.name.c_str(), e.what());
            continue;
        }
        for (const auto& [recordKey, value] : records)
        {
            const std::string last = recordKey.substr(recordKey.find_last_of(':') + 1);
            const std::vector<std::string> tokens = SplitAtBlanks(value);
            if (last == "enabledOptions")
            {
                for (const Render::Option& option : render.options)
                    render.EnableOption(option.name, false, false);
                for (const std::string& token : tokens)
                    if (!IsTransientOption(token))
                        render.EnableOption(token, true, false);
                continue;
            }
            if (tokens.empty() || tokens.size() > 4)
                continue;
            std::vector<float> values;
            try
            {
                for (const std::string& token : tokens)
                    values.push_back(std::stof(token));
            }
            catch (const std::exception& e)
            {
                LogMessage(LogWarning, "Stored slider %s holds \"%s\", not numbers (%s); kept its value.",
                           recordKey.c_str(), value.c_str(), e.what());
                continue;
            }
            AssignComponents(render.floatParameters, last, values);
            AssignComponents(render.vec2Parameters, last, values);
            AssignComponents(render.vec3Parameters, last, values);
            AssignComponents(render.vec4Parameters, last, values);
        }
    }

    const std::string active = accessor.MakeKey("activeRenderer" + suffix, key) ? ReadStringSafely(accessor, key) : "";
    bool matched = false;
    for (int i = 0; i < GetRenderCount(); ++i)
    {
        if (renders[i].name == active)
        {
            ActivateRender(i, true);
            matched = true;
        }
    }
    if (!matched)
        ActivateRender(0, true);
}

// ---------------------------------------------------------------------------------
// JSON.

Json::Value RenderSchemes::Serialize() const
{
    Json::Value rendersValue(Json::objectValue);
    for (const Render& render : renders)
    {
        Json::Value entry(Json::objectValue);
        Json::Value enabled(Json::arrayValue);
        for (const std::string& name : render.ActiveOptionNames())
            enabled.append(name);
        entry["EnabledOptions"] = enabled;
        entry["Sliders"] = render.Serialize();
        rendersValue[render.name] = entry;
    }
    Json::Value result(Json::objectValue);
    result["ActiveRenderer"] = IsValidRender(currentRenderID) ? renders[currentRenderID].name : std::string();
    result["Renders"] = rendersValue;
    result["Palette"] = currentPaletteID;
    return result;
}

void RenderSchemes::Deserialize(Json::Value value)
{
    if (value.isString())
    {
        const std::string text = value.asString();
        Json::CharReaderBuilder builder;
        builder["allowComments"] = false;
        std::string errors;
        Json::Value parsed;
        if (!TQ::ParseJson(builder, text, parsed, errors))
        {
            LogMessage(LogWarning, "Render settings are not JSON; ignored: %s", errors.c_str());
            return;
        }
        value = parsed;
    }
    if (!value.isObject())
    {
        LogMessage(LogWarning, "Render settings are not a JSON object; ignored.");
        return;
    }

    const Json::Value& palette = value["Palette"];
    if (!palette.isNull() && (palette.isString() || palette.isNumeric()))
    {
        const std::string previous = currentPaletteID;
        currentPaletteID = palette.asString();
        int number = -1;
        const bool isNumber = palette.isNumeric() ? palette.isInt() : ParseInt(currentPaletteID, number);
        if (palette.isNumeric() && isNumber)
            number = palette.asInt();
        if (currentPaletteID == k_transferFunctionPaletteID)
        {
            transferFunction.UploadTexture();
        }
        else if (!currentPaletteID.empty() && currentPaletteID.size() < 32 && isNumber)
        {
            auto found = paletteIds.find(number);
            if (found != paletteIds.end())
            {
                currentPaletteID = found->second;
                ReadBackCurrentPalette();
            }
            else
            {
                // A colour-map number outside the list: the palette stays.
                currentPaletteID = previous;
            }
        }
        else if (!currentPaletteID.empty())
        {
            ReadBackCurrentPalette();
        }
    }

    const Json::Value& rendersValue = value["Renders"];
    if (rendersValue.isObject())
    {
        for (const std::string& name : rendersValue.getMemberNames())
        {
            const Json::Value& entry = rendersValue[name];
            if (!entry.isObject())
                continue;
            std::set<std::string> enabled;
            const Json::Value& options = entry["EnabledOptions"];
            if (options.isArray())
                for (const Json::Value& option : options)
                    if (option.isString())
                        enabled.insert(option.asString());
            for (Render& render : renders)
            {
                if (render.name != name)
                    continue;
                render.Deserialize(entry["Sliders"]);
                for (size_t i = 0; i < render.variants.size(); ++i)
                {
                    std::set<std::string> names;
                    for (const auto& option : render.variants[i].options)
                        names.insert(option.first);
                    if (names == enabled)
                        render.activeVariant = static_cast<int>(i);
                }
            }
        }
    }

    const Json::Value& activeValue = value["ActiveRenderer"];
    const std::string active = activeValue.isString() ? activeValue.asString() : std::string();
    int index = 0;
    for (int i = 0; i < GetRenderCount(); ++i)
    {
        if (renders[i].name == active)
        {
            index = i;
            break;
        }
    }
    ActivateRender(index, false);
}
