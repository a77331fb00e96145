#pragma once

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/HudHost.h"
#include "inworld/LabelTextureFactory.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include "support/ResourceLists.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace ZvTest
{
// The application around the head-up display, every answer set by the test; the
// clock only moves when the test moves it.
struct FakeHudHost : IHudHost
{
    uint64_t GetTimeMilliseconds() const override { return now; }
    bool IsHeadsetInUse() const override { return headset; }
    bool IsMuted() const override { return muted; }
    bool IsRecording() const override { return recording; }
    double GetSessionSeconds() const override { return sessionSeconds; }
    bool IsMirrorModeEnabled() const override { return mirror; }
    bool GetScaleBarSource(HudScaleBarSource& out) const override
    {
        out = source;
        return hasProject;
    }
    GeometryRenderer* GetGeometryRenderer() const override { return renderer; }
    const TQ::Camera* GetCamera() const override { return &camera; }
    const TQ::VRWorldTransform* GetVRWorldTransform() const override { return &world; }
    ILabelTextureFactory* GetLabelTextureFactory() const override { return labels; }

    uint64_t now = 5000000000ull;
    bool headset = false;
    bool muted = false;
    bool recording = false;
    double sessionSeconds = 0.0;
    bool mirror = false;
    bool hasProject = false;
    HudScaleBarSource source;
    GeometryRenderer* renderer = nullptr;
    TQ::Camera camera;
    TQ::VRWorldTransform world;
    ILabelTextureFactory* labels = nullptr;
};

// A GL context with the engine's assets, the menus' documents and a text engine
// with the styles the in-world objects use.
class InWorldGLTest : public GLTest
{
protected:
    static void SetUpTestSuite()
    {
        EnsureResourcesSearchPath(ZV_ASSETS_DIR);
    }

    void SetUp() override
    {
        GLTest::SetUp();
        // The previous test ended with no program in use.
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        ShaderCache::GetInstance().SetFolder("shaders/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextEngine& text = TextEngine::GetInstance();
        if (!text.IsInitialised())
        {
            TypefaceDesc sans;
            sans.paths[0] = std::string(ZV_FONT_DIR) + "/DejaVuSans.ttf";
            sans.paths[1] = std::string(ZV_FONT_DIR) + "/DejaVuSans-Bold.ttf";
            text.InitFreeType({sans});
            text.AddFontStyle("Regular", 20, 0, 0);
            text.AddFontStyle("Large", 32, 0, 0);
            text.AddFontStyle("ScaleBar", 14, 2, 0);
        }
        text.SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
    }

    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWindowSize, kWindowSize);
        GLTest::TearDown();
    }

    // The texture's pixels, RGBA bottom row first.
    static std::vector<uint8_t> TexturePixels(const TQ::Texture& texture)
    {
        const int width = int(texture.GetWidth());
        const int height = int(texture.GetHeight());
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glBindTexture(GL_TEXTURE_2D, texture.GetName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    static uint32_t PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return uint32_t(pixels[at]) | uint32_t(pixels[at + 1]) << 8 | uint32_t(pixels[at + 2]) << 16 |
               uint32_t(pixels[at + 3]) << 24;
    }
};
} // namespace ZvTest
