#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/ResourceLists.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZvTest
{
// What tests that open projects and draw volumes share: the assets (with the
// generated shader variants) as resources, settings that keep one small block
// drawn exactly, and user folders inside the test's own folder. Header-only, so
// that it links with whatever the test already links.
class VolumeDrawingSetup
{
public:
    // Points each variable at a folder of its name below `home` (with the
    // "Zovista" folder the stores expect) until Restore.
    void SetUp(const char* assets, const char* generatedAssets, const boost::filesystem::path& home,
               std::vector<std::string> redirected = {"XDG_DATA_HOME", "TMPDIR"})
    {
        EnsureResourcesSearchPath(assets);
        EnsureResourcesSearchPath(generatedAssets);
        ShaderCache::GetInstance().SetFolder("shaders/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        for (const std::string& name : redirected)
        {
            const char* value = std::getenv(name.c_str());
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            boost::filesystem::create_directories(home / name / "Zovista");
            setenv(name.c_str(), (home / name).string().c_str(), 1);
        }
        ConfigManager::SetIntVariable("maxLevel", 0);
        ConfigManager::SetFloatVariable("blockStop", 1000.0f);
        ConfigManager::SetBoolVariable("showSubBoundBoxs", false);
        ConfigManager::SetBoolVariable("interpolateVoxels", false);
        ConfigManager::SetFloatVariable("voxelDistortionCoeff", 1.0f);
        ConfigManager::SetBoolVariable("forceIsotropicity", false);
        ConfigManager::SetBoolVariable("useColorBlindMode", false);
        ConfigManager::SetBoolVariable("showBoundingBox", false);
        ConfigManager::SetBoolVariable("MSAA", false);
        RenderSchemes::SchemeRenders().clear();
        RenderSchemes::OpenSchemeFile("shaders/RenderSchemes.xml");
        Platform::VideoMemoryQuery::Default().Detect();
    }

    void Restore()
    {
        RenderSchemes::SchemeRenders().clear();
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        for (const auto& [name, value] : m_saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        m_saved.clear();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
// Loads the project's first time point and runs its updates until the root block
// is on the card; false if it does not arrive within a minute (a busy machine
// streams slowly).
inline bool StreamFirstFrame(VoxelProject& project)
{
    project.LoadFirstFrame();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((project.GetPlayback().IsBusy() || !project.GetOctree().IsNodeLoaded(0)) &&
           std::chrono::steady_clock::now() < giveUp)
    {
        project.Update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return project.GetOctree().IsNodeLoaded(0);
}
} // namespace ZvTest
