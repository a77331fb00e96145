#include "foundation/voxels/projectreaders/ProjectExtractorReader.h"

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "foundation/voxels/renderschemes/RenderSettingKeys.h"
#include "misc/TextFields.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/logging/Logging.h"

#include <exception>
#include <map>
#include <string>

namespace
{
using Sliders = std::map<std::string, std::string>;

bool Has(const std::vector<std::string>& tokens, int index)
{
    return index >= 0 && index < static_cast<int>(tokens.size());
}

// The colour switch of the preset: the source's entries of the chosen channels.
void CopyColorSwitch(const ProjectIO::DBAccessor& source, ProjectIO::DBAccessor& target, int preset,
                     const std::vector<int>& channels)
{
    const std::string name = VoxelProject::PresetName("colorSwitch::", preset);
    std::string sourceKey;
    std::string targetKey;
    if (name.empty())
    {
        LogMessage(LogWarning, "Shader preset %d has no colour switch; the region keeps its colours.", preset);
        return;
    }
    if (!source.MakeKey(name, sourceKey) || !target.MakeKey(name, targetKey))
        return;
    std::vector<int> stored;
    try
    {
        stored = source.ReadIntVector(sourceKey, {});
    }
    catch (const std::exception& e)
    {
        LogMessage(LogWarning, "The colour switch %s could not be read (%s); the region keeps its colours.",
                   sourceKey.c_str(), e.what());
        return;
    }
    std::vector<int> picked;
    for (int channel : channels)
    {
        if (channel >= 0 && channel < static_cast<int>(stored.size()))
            picked.push_back(stored[size_t(channel)]);
        else
            LogMessage(LogWarning, "Channel %d has no entry in the colour switch %s; skipped.", channel,
                       sourceKey.c_str());
    }
    if (!picked.empty())
        target.WriteIntVector(targetKey, picked);
}

// What one slider of the source becomes in the region project, or false when it
// has nothing to give.
bool RegionSlider(const Sliders& sliders, const std::string& uniform, const std::string& text,
                  const std::vector<int>& channels, std::string& regionUniform, std::string& regionText)
{
    const std::vector<std::string> tokens = SplitAt(text, ' ');
    if (tokens.size() != 3 && tokens.size() != 4)
        return false;

    if (channels.size() > 1)
    {
        // The chosen channels first, in their order; the slots beyond them keep theirs.
        regionText.clear();
        for (size_t i = 0; i < tokens.size(); ++i)
        {
            const int from = i < channels.size() ? channels[i] : static_cast<int>(i);
            if (!Has(tokens, from))
            {
                LogMessage(LogWarning, "Channel %d has no value in the slider %s; the slider is skipped.", from,
                           uniform.c_str());
                return false;
            }
            regionText += (i > 0 ? " " : "") + tokens[size_t(from)];
        }
        regionUniform = uniform;
        return true;
    }

    // One channel: its values go to the single-channel sliders.
    const int channel = channels[0];
    auto companion = [&](const char* name) -> const std::string* {
        const auto found = sliders.find(name);
        if (found != sliders.end())
            return &found->second;
        LogMessage(LogWarning, "The render has no slider %s; %s is skipped.", name, uniform.c_str());
        return nullptr;
    };
    if (uniform == "u_intensity_rgb" && channel == 3)
    {
        // The fourth channel's brightness has a slider of its own.
        const std::string* alpha = companion("u_intensity_alpha");
        if (!alpha)
            return false;
        regionUniform = "u_intensity";
        regionText = *alpha;
        return true;
    }
    const char* single = uniform == "u_channelContrasts"        ? "u_contrast"
                         : uniform == "u_channelThresholdsHigh" ? "u_threshold"
                         : uniform == "u_intensity_rgb"         ? "u_intensity"
                                                                : nullptr;
    if (!single)
        return false;
    if (!Has(tokens, channel))
    {
        LogMessage(LogWarning, "Channel %d has no value in the slider %s; the slider is skipped.", channel,
                   uniform.c_str());
        return false;
    }
    regionUniform = single;
    regionText = tokens[size_t(channel)];
    if (uniform == "u_channelThresholdsHigh")
    {
        // The threshold is the pair of the channel's low and high values.
        const std::string* low = companion("u_channelThresholdsLow");
        if (!low)
            return false;
        const std::vector<std::string> lowTokens = SplitAt(*low, ' ');
        if (!Has(lowTokens, channel))
        {
            LogMessage(LogWarning, "Channel %d has no value in the slider u_channelThresholdsLow; %s is skipped.",
                       channel, uniform.c_str());
            return false;
        }
        regionText = lowTokens[size_t(channel)] + " " + regionText;
    }
    return true;
}
} // namespace

void ProjectExtractorReader::CopyColorsToROIProject(VoxelProject* source, ProjectIO::Project regionProject,
                                                    int shaderPreset, const std::vector<int>& channels)
{
    if (!source || regionProject.IsEmpty())
    {
        LogMessage(LogError, "Region colours need a source project and a region project; nothing is copied.");
        ZVLOG_LOCATION();
        return;
    }
    if (channels.empty())
    {
        LogMessage(LogWarning, "No channels are chosen; no region colours are copied.");
        return;
    }
    // The open project is shared through the registry; this handle goes again at the end.
    ProjectIO::Project sourceFile = ProjectIO::OpenProject(source->GetPathToProjectFile());
    if (sourceFile.IsEmpty())
    {
        LogMessage(LogError, "The project \"%s\" could not be opened; no region colours are copied.",
                   source->GetPathToProjectFile().string().c_str());
        ZVLOG_LOCATION();
        return;
    }
    const ProjectIO::DBAccessor from = sourceFile.GetDBAccessor();
    ProjectIO::DBAccessor to = regionProject.GetDBAccessor();
    if (!from.IsOpen() || !to.IsOpen())
    {
        LogMessage(LogError, "A project database is not open; no region colours are copied.");
        ZVLOG_LOCATION();
        return;
    }

    CopyColorSwitch(from, to, shaderPreset, channels);

    RenderSchemes* schemes = source->GetRenderSchemes();
    if (!schemes || schemes->GetCurrentRenderID() < 0 || schemes->GetCurrentRenderID() >= schemes->GetRenderCount())
        return;
    RenderSchemes::Render& render = schemes->GetRender(schemes->GetCurrentRenderID());
    const Sliders sliders = render.ToMap();
    const std::string prefix = RenderSliderPrefix(shaderPreset, render.GetName());
    for (const auto& [uniform, text] : sliders)
    {
        std::string regionUniform;
        std::string regionText;
        std::string key;
        if (RegionSlider(sliders, uniform, text, channels, regionUniform, regionText) &&
            to.MakeKey(prefix + regionUniform, key))
            to.WriteString(key, regionText);
    }
}
