#include "desktopwindow/SessionState.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/TextLines.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profilerwindow/ProfilerWindow.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/type_ptr.hpp>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

namespace ZvTest
{
namespace
{
std::string SettingsText()
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    ConfigManager::m_variables.SaveToXml(TQ::FileHandle(buffer, {}));
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

// The lines of `a` that `b` lacks.
std::string Missing(const std::string& a, const std::string& b)
{
    const std::vector<std::string> theirs = Lines(b);
    const std::set<std::string> in(theirs.begin(), theirs.end());
    std::string missing;
    for (const std::string& line : Lines(a))
        if (!in.count(line))
            missing += "\n    " + line;
    return missing;
}

template <typename T>
std::string Text(const std::vector<T>& values)
{
    std::ostringstream out;
    for (const T& value : values)
        out << value << ' ';
    return out.str();
}

std::string Text(const std::vector<TransferFunction::ColorPoint>& points)
{
    std::ostringstream out;
    for (const auto& [position, colour] : points)
        out << position << ':' << colour.r << ',' << colour.g << ',' << colour.b << ' ';
    return out.str();
}

std::string Text(const std::vector<TransferFunction::AlphaPoint>& points)
{
    std::ostringstream out;
    for (const auto& [position, opacity] : points)
        out << position << ':' << opacity << ' ';
    return out.str();
}

// Rounded, so that the same place computed again reads the same.
std::string Text(const float* values, int count)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(4);
    for (int i = 0; i < count; ++i)
        out << (values[i] == 0.0f ? 0.0f : values[i]) << ' ';
    return out.str();
}

std::string Text(glm::ivec2 size)
{
    return std::to_string(size.x) + " x " + std::to_string(size.y);
}

void Compare(std::string& differences, const char* what, const std::string& was, const std::string& now)
{
    if (was != now)
        differences += std::string(what) + ": " + was + " -> " + now + "\n";
}
} // namespace

SessionState SessionState::Of(Core& core, GLFWwindow* window)
{
    SessionState state;
    for (const BaseProject* project : {core.GetProject(), static_cast<BaseProject*>(core.GetAttachedProject())})
        state.projects.push_back(project ? project->GetProjectName() : std::string("(none)"));
    if (const VolumeLibrary* library = core.GetVolumeLibrary())
        for (const VolumeLibrary::LibraryEntry& entry : library->GetLibraryEntries())
            state.library.push_back(entry.path);
    if (VoxelProject* project = core.GetCurrentProject())
    {
        RenderSchemes* schemes = project->GetRenderSchemes();
        state.renderSettings = Json::writeString(Json::StreamWriterBuilder(), schemes->Serialize());
        for (int channel = 0; channel < project->GetChannelCount(); ++channel)
            state.channelColours.push_back(static_cast<int>(project->GetColorIdForChannel(channel)));
        state.colourPoints = schemes->GetTransferFunction()->GetColorPoints();
        state.opacityPoints = schemes->GetTransferFunction()->GetAlphaPoints();
    }
    state.settings = SettingsText();
    if (const TQ::Camera* camera = core.GetCamera())
    {
        const glm::vec3 place[2] = {camera->GetPosition(), camera->GetDirection()};
        state.camera = Text(glm::value_ptr(place[0]), 3) + Text(glm::value_ptr(place[1]), 3);
    }
    if (const BaseProject* project = core.GetProject(); project && project->GetTransformation())
    {
        const glm::mat4 transform = project->GetTransformation()->GetTransform();
        state.placement = Text(glm::value_ptr(transform), 16);
    }
    if (window)
        glfwGetWindowSize(window, &state.windowSize.x, &state.windowSize.y);
    if (const VRSelector* selector = core.GetVRSelector())
    {
        state.fullScreen = selector->GetFullscreen();
        state.headsetState = selector->GetCurrentState();
    }
    if (const MenuStateMachine* menus = core.GetMenuStateMachine())
    {
        state.menusOpen = menus->AreMenusOpen();
        state.menuStates = static_cast<int>(menus->GetDepth());
        if (const MenuState* top = menus->GetTopState())
            state.topMenuType = top->GetType();
    }
    if (const VirtualDisplay* display = core.GetVirtualDisplay())
        for (int view = 0; view < VirtualDisplayViews::kViewCount; ++view)
            state.viewsShown.push_back(display->IsViewVisible(view));
    state.profilerWindows = ProfilerWindow::LiveWindows();
    return state;
}

std::string SessionState::Differences(const SessionState& now) const
{
    std::string differences;
    Compare(differences, "open projects", Text(projects), Text(now.projects));
    Compare(differences, "library", Text(library), Text(now.library));
    if (renderSettings != now.renderSettings)
        differences += "render settings, now:" + Missing(now.renderSettings, renderSettings) + "\n";
    Compare(differences, "channel colours", Text(channelColours), Text(now.channelColours));
    Compare(differences, "transfer function colours", Text(colourPoints), Text(now.colourPoints));
    Compare(differences, "transfer function opacities", Text(opacityPoints), Text(now.opacityPoints));
    Compare(differences, "camera", camera, now.camera);
    Compare(differences, "project's place", placement, now.placement);
    if (settings != now.settings)
        differences += "settings, now:" + Missing(now.settings, settings) + "\n";
    Compare(differences, "window size", Text(windowSize), Text(now.windowSize));
    Compare(differences, "full screen", std::to_string(fullScreen), std::to_string(now.fullScreen));
    Compare(differences, "headset state", std::to_string(headsetState), std::to_string(now.headsetState));
    Compare(differences, "menus open", std::to_string(menusOpen), std::to_string(now.menusOpen));
    Compare(differences, "menu states", std::to_string(menuStates), std::to_string(now.menuStates));
    Compare(differences, "top menu's type", std::to_string(topMenuType), std::to_string(now.topMenuType));
    Compare(differences, "views shown", Text(viewsShown), Text(now.viewsShown));
    Compare(differences, "profiler windows", std::to_string(profilerWindows), std::to_string(now.profilerWindows));
    return differences;
}

void SessionState::RestoreProjectAndSettings(Core& core) const
{
    if (VoxelProject* project = core.GetCurrentProject())
    {
        RenderSchemes* schemes = project->GetRenderSchemes();
        if (!renderSettings.empty())
        {
            schemes->Deserialize(Json::Value(renderSettings));
            schemes->ApplyCurrentRender();
        }
        for (size_t channel = 0; channel < channelColours.size(); ++channel)
            project->SetColorIdForChannel(static_cast<int>(channel),
                                          static_cast<VoxelProject::Colors>(channelColours[channel]));
        schemes->GetTransferFunction()->SetPoints(colourPoints, opacityPoints);
    }
    auto file = std::make_shared<TQ::MemoryFile>(settings.data(), settings.size());
    ConfigManager::m_variables.LoadFromXml(TQ::FileHandle(file, {}));
}
} // namespace ZvTest
