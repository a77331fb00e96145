// libFuzzer entry point for the GUI document loader: any document must become an
// element tree or nothing, and the tree must lay itself out, without reading out
// of bounds, looping or allocating beyond what the document accounts for. The
// application's own templates, colour variables and shaders are beside it. Needs a
// display for its OpenGL context (run it under xvfb-run).
#include "FuzzSupport.h"

#include "platform/glwindow/GLWindow.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static TQ::Platform::GLWindow window;
    if (!window.Create(TQ::Platform::GLWindow::Options{}))
    {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        std::exit(1);
    }
    TQ::FileSystem::AddResourcesSearchPath((ZvFuzz::Scratch() / "resources").string());
    TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
    ShaderCache::GetInstance().SetFolder("shaders/");
    GUILoader::GetInstance().SetSearchPath("Menus/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZvFuzz::WriteFile(ZvFuzz::Scratch() / "resources" / "Menus" / "fuzz.xml", ZvFuzz::Bytes(data, size));
    std::unique_ptr<GUIElement> root(GUILoader::GetInstance().LoadDOC("fuzz.xml"));
    if (root)
        root->UpdateLayout(GUILayoutContext{1.0f, 1.6f, 320, 200, 1.0f, 1.0f}, 0.016f, true);
    return 0;
}
