// The main menu over a large library: the time of one list rebuild with every
// project carrying a picture, and the longest frame while the pictures arrive
// (its last line is bench/guard.py's figure).
//
// Usage: mainmenu [--projects n] [--side pixels]   (run under xvfb-run)

#include "BenchClock.h"
#include "BenchContext.h"
#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuHost.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "misc/Base64.h"
#include "platform/glwindow/GLWindow.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqtexture/ThumbnailImage.h"

#include <boost/filesystem/operations.hpp>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

class BenchHost : public IMenuHost, public IProjectViewHost, public IMainMenuHost
{
public:
    bool HasCurrentProject() const override { return false; }
    TQ::EventManager* GetEventManager() override { return &events; }
    void AddInputListener(const void*, int, int, InputCallback) override {}
    void SetInputListenersEnabled(const void*, bool) override {}
    void RemoveInputListeners(const void*) override {}
    bool IsDemoMode() const override { return false; }
    std::unique_ptr<MenuState> CreateMenuState(uint8_t type, MenuStateMachine& machine) override
    {
        if (type != MainMenuState::kType)
            return nullptr;
        return std::make_unique<MainMenuState>(&machine, *this);
    }
    glm::ivec2 GetVirtualDisplaySurfaceSize(int) const override { return {1600, 1200}; }
    float GetVirtualDisplayPixelDensity() const override { return 96.0f; }

    void CreateCurrentProject() override {}
    void CloseProjects() override {}
    void LoadPreviousFrame() override {}
    void LoadNextFrame() override {}
    glm::mat4 GetProjectTransformation() const override { return glm::mat4(1.0f); }
    void SetProjectTransformation(const glm::mat4&) override {}

    VolumeLibrary* GetVolumeLibrary() override { return &library; }

    TQ::EventManager events;
    VolumeLibrary library;
};

// A square PNG with a gradient, as base64 text.
std::string Thumbnail(int side, int seed)
{
    std::vector<unsigned char> pixels(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            unsigned char* p = &pixels[(size_t(y) * side + x) * 4];
            p[0] = static_cast<unsigned char>(x + seed);
            p[1] = static_cast<unsigned char>(y * 3 + seed);
            p[2] = static_cast<unsigned char>((x ^ y) + seed);
            p[3] = 255;
        }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &png, side, side, 4, pixels.data(), side * 4);
    return Base64Encode(reinterpret_cast<const unsigned char*>(png.data()), unsigned(png.size()));
}

int CountPictures(GUIElement* list, const TQ::TexturePtr& placeholder)
{
    int count = 0;
    list->ForEachChild([&](GUIElement* tile) {
        GUIElement* thumbnail = tile->FindChild("thumbnail");
        const TQ::MaterialInstancePtr& instance = thumbnail ? thumbnail->GetProxy().GetMaterialInstance() : nullptr;
        if (instance && !instance->GetTextures().empty() && instance->GetTextures()[0] != placeholder)
            ++count;
    });
    return count;
}
} // namespace

int main(int argc, char** argv)
{
    int projects = 1000;
    int side = 256;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--projects" && i + 1 < argc)
            projects = std::max(1, std::atoi(argv[++i]));
        else if (a == "--side" && i + 1 < argc)
            side = std::clamp(std::atoi(argv[++i]), 1, 4096);
        else
        {
            std::fprintf(stderr, "usage: mainmenu [--projects n] [--side pixels]\n");
            return 2;
        }
    }

    // The library, settings and state of a user of our own: what the running user's
    // folders hold (a library of theirs, a folder the menu was left in) changes the list.
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("zv-mainmenu-%%%%%%%%");
    fs::create_directories(folder);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        setenv(variable, (folder / variable).string().c_str(), 1);

    TQ::Platform::GLWindow window;
    if (!OpenBenchContext(window))
        return 1;
    ShaderCache::GetInstance().SetFolder("shaders/");
    TextureManager::GetInstance().SetSearchPath("Textures/");
    GUILoader::GetInstance().SetSearchPath("Menus/");
    ConfigManager::SetBoolVariable("showPresentationsInMainMenu", false);
    ConfigManager::SetBoolVariable("useProjectGridView", true);

    BenchHost host;
    for (int i = 0; i < projects; ++i)
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = "project" + std::to_string(i);
        entry.path = (folder / (entry.name + ".zvg")).string();
        entry.thumbnail = Thumbnail(side, i);
        std::ofstream(entry.path) << "project";
        host.library.PutEntry(entry, "", false);
    }

    MenuStateMachine machine(host, host);
    machine.PushEmptyState();
    auto* menu = static_cast<MainMenuState*>(machine.PushMainMenuState());
    const auto rebuildStart = std::chrono::steady_clock::now();
    menu->Update(0.0f);
    const double rebuild = Seconds(rebuildStart);

    GUIElement* list = menu->GetDocument()->FindChild("ScrollList");
    const TQ::TexturePtr placeholder = TextureManager::GetInstance().GetTexture("defaultProjectThumbnail.pvr", false);
    // The software renderer builds its mipmap path on the first texture of a kind,
    // once a process (a quarter of a second here): made before the frames are timed,
    // so that the longest frame is the pictures' own.
    if (const std::optional<TQ::ThumbnailImage> warmUp = TQ::DecodeThumbnailText(Thumbnail(side, 0)))
        TQ::CreateThumbnailTexture(*warmUp);
    const auto applyStart = std::chrono::steady_clock::now();
    double longest = 0.0;
    int frames = 0;
    int applied = 0;
    // Frames until every picture is on its tile (bounded to one minute): the drain of
    // the background work, which puts in the pictures within the menu's budget, then
    // the menu's update.
    while (applied < projects && Seconds(applyStart) < 60.0)
    {
        const auto frameStart = std::chrono::steady_clock::now();
        TaskManager::GetInstance().RunMainThreadJobs();
        menu->Update(0.0f);
        longest = std::max(longest, Seconds(frameStart));
        ++frames;
        applied = CountPictures(list, placeholder);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double total = Seconds(applyStart);

    std::printf("projects %d, thumbnails %d x %d\n", projects, side, side);
    std::printf("rebuild: %.1f ms\n", rebuild * 1e3);
    std::printf("pictures applied: %d in %.1f ms over %d frames, longest frame %.1f ms\n", applied, total * 1e3, frames,
                longest * 1e3);
    std::printf("peak resident: %.1f MB\n", double(PeakResidentBytes()) / (1024.0 * 1024.0));
    // For bench/guard.py: the longest frame while the pictures arrive.
    std::printf("ratio: mainmenu.%d.side%d.longest_frame_ms %.3f lower\n", projects, side, longest * 1e3);

    machine.ClearStates();
    TaskManager::GetInstance().WaitUntilIdle();
    TaskManager::GetInstance().RunMainThreadJobs();
    fs::remove_all(folder);
    return applied == projects ? 0 : 1;
}
