#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include "support/ResourceLists.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"
#include "tqframework/tqtextengine/TextTestSupport.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include <cstdlib>
#include <memory>

namespace
{
// 128 x 128 pixels over a half height of 1: 64 pixels per GUI unit, y up.
GUILayoutContext Window()
{
    const int size = ZvTest::GLTest::kWindowSize;
    return GUILayoutContext{1.0f, 1.0f, size, size, 1.0f, 1.0f};
}

class GUIDrawingTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::EnsureResourcesSearchPath(ZV_ASSETS_DIR);
        static bool s_ready = false;
        if (!s_ready)
        {
            ShaderCache::GetInstance().SetFolder("shaders/");
            TextEngine& engine = TextEngine::GetInstance();
            ZvTest::InitSansEngine(engine);
            engine.SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
            s_ready = true;
        }
        TextEngine::GetInstance().SetDPI(72, 72);
        TextEngine::GetInstance().SetViewportSize({kWindowSize, kWindowSize});
        GUILoader::GetInstance().SetSearchPath("Menus/");
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    std::unique_ptr<GUIElement> Load(const std::string& name, const std::string& xml)
    {
        m_folder.Write("Menus/" + name, xml);
        return std::unique_ptr<GUIElement>(GUILoader::GetInstance().LoadDOC(name));
    }

    static glm::vec4 AsSet(const glm::vec4& srgb)
    {
        RenderProxy reference;
        reference.SetColor(srgb);
        return reference.GetColor();
    }

    // The pixel at GUI position (x, y).
    static uint32_t PixelAt(float x, float y)
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * kWindowSize);
        const int py = static_cast<int>((y + 1.0f) * 0.5f * kWindowSize);
        return ReadPixel(px, py);
    }

    ZvTest::ResourceFolder m_folder;
};

bool Near(uint32_t pixel, uint32_t expected, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
} // namespace

TEST_F(GUIDrawingTest, ButtonAndLabelRender)
{
    const std::unique_ptr<GUIElement> root = Load("PixelTest.xml", R"(<body name="root">
  <element name="ok" class="Button" action="ok">
    <proxy shader="GUIQuad" color="255,0,0,255" />
    <position left.abs="0.2" top.abs="0.2" width.abs="0.6" height.abs="0.6" />
  </element>
  <element name="wrapped" class="Static">
    <proxy shader="GUIQuad" color="256,0,0,255" />
    <position left.abs="1.2" top.abs="0.2" width.abs="0.6" height.abs="0.6" />
  </element>
  <element name="themed" class="Static">
    <proxy shader="GUIQuad" color="$Accent" />
    <position left.abs="0.2" top.abs="1.2" width.abs="0.6" height.abs="0.6" />
  </element>
  <element name="unknown" class="Static">
    <proxy shader="GUIQuad" color="$NoSuchColour" />
    <position left.abs="0" top.abs="0" width.abs="0.1" height.abs="0.1" />
  </element>
  <element name="caption" class="Label" text="OK" font="Regular" align0="LEFT" align1="TOP">
    <position left.abs="1.2" top.abs="1.2" width.abs="0.6" height.abs="0.6" />
  </element>
</body>)");
    ASSERT_NE(root, nullptr);

    EXPECT_EQ(root->FindChild("wrapped")->GetProxy().GetColor(), AsSet(glm::vec4(0, 0, 0, 1)))
        << "256 wraps to red 0";
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("Accent");
    EXPECT_EQ(root->FindChild("themed")->GetProxy().GetColor(), AsSet(accent));
    EXPECT_EQ(root->FindChild("unknown")->GetProxy().GetColor(), RenderProxy().GetColor())
        << "an unknown variable keeps the default colour";

    glViewport(0, 0, kWindowSize, kWindowSize);
    glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    root->UpdateLayout(Window(), 0.016f, true);
    root->Draw(glm::mat4(1.0f), true);
    TextEngine::GetInstance().Flush();

    const uint32_t background = ZvTest::Rgba(0, 0, 64);
    EXPECT_TRUE(Near(PixelAt(-0.5f, 0.5f), ZvTest::Rgba(255, 0, 0))) << std::hex << PixelAt(-0.5f, 0.5f);
    EXPECT_TRUE(Near(PixelAt(0.5f, 0.5f), ZvTest::Rgba(0, 0, 0))) << std::hex << PixelAt(0.5f, 0.5f);
    const glm::vec4 drawn = AsSet(accent) * 255.0f;
    const uint32_t themed = ZvTest::Rgba(uint8_t(drawn.r + 0.5f), uint8_t(drawn.g + 0.5f), uint8_t(drawn.b + 0.5f));
    EXPECT_TRUE(Near(PixelAt(-0.5f, -0.5f), themed)) << std::hex << PixelAt(-0.5f, -0.5f);
    EXPECT_TRUE(Near(PixelAt(-0.1f, 0.1f), background)) << "nothing outside the quads";
    EXPECT_TRUE(Near(PixelAt(-0.97f, 0.97f), ZvTest::Rgba(255, 255, 255))) << "the default colour is white";

    // The label's text lands at its own rectangle in the lower right quadrant; only text
    // is this green here.
    int lit = 0, litElsewhere = 0;
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
    for (int y = 0; y < kWindowSize; ++y)
        for (int x = 0; x < kWindowSize; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWindowSize + x) * 4];
            if (p[1] < 128)
                continue;
            if (x >= 64 && y < 64)
                ++lit;
            else if (!(x < 7 && y >= 121)) // the white corner of "unknown"
                ++litElsewhere;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(litElsewhere, 0);
}

TEST_F(GUIDrawingTest, ProjectShadersAndTemplatesBuild)
{
    for (const char* base : {"GUIQuad", "GUITexture", "GUICheckBox", "Sprite"})
    {
        TQ::Shader* program =
            ShaderCache::GetInstance().GetProgram(std::string(base) + ".fs", std::string(base) + ".vs", "");
        ASSERT_NE(program, nullptr) << base;
        EXPECT_NE(program->GetProgramID(), TQ::Shader::kNoProgram) << base;
    }

    // The radio group's items come from the project's own template.
    GUIRadioButton group("pick", "group");
    group.SetItems(2, 2, 1, {"one", "two", "three"}, glm::vec4(-1.0f));
    ASSERT_EQ(group.GetItemCount(), 3);
    ASSERT_EQ(group.GetChildCount(), 3u);
    EXPECT_TRUE(group.GetChild(1)->FindChild("CheckBox")->IsChecked());
    auto* label = dynamic_cast<GUILabel*>(group.GetChild(2)->FindChild("CheckBoxLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "three");
    EXPECT_NE(group.GetChild(0)->FindChild("CheckBox")->GetProxy().GetMaterialInstance(), nullptr);
}

TEST_F(GUIDrawingTest, ClippedOutElementHidesItsWholeSubtree)
{
    const std::unique_ptr<GUIElement> root = Load("ClipTest.xml", R"(<body>
  <element name="panel" class="Static">
    <proxy shader="GUIQuad" color="0,255,0,255" />
    <position left.abs="0" top.abs="0" width.abs="1" height.abs="1" />
    <element name="inner" class="Static">
      <proxy shader="GUIQuad" color="255,0,0,255" />
      <position left.abs="0.25" top.abs="0.25" width.abs="0.5" height.abs="0.5" />
    </element>
  </element>
  <element name="edge" class="Static">
    <proxy shader="GUIQuad" color="0,0,255,255" />
    <position left.abs="0.75" top.abs="0.75" width.abs="0.5" height.abs="0.5" />
  </element>
</body>)");
    ASSERT_NE(root, nullptr);
    glViewport(0, 0, kWindowSize, kWindowSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    root->UpdateLayout(Window(), 0.016f, true);
    // A clip in the lower right: the panel lies wholly outside, "edge" touches its corner.
    const glm::vec2 clipTopLeft(0.25f, -0.25f), clipBottomRight(1.0f, -1.0f);
    root->FindChild("panel")->SetClipRect(clipTopLeft, clipBottomRight);
    root->FindChild("edge")->SetClipRect(clipTopLeft, clipBottomRight);
    // Even a child whose own clip rectangle would show it stays hidden with its parent.
    root->FindChild("inner")->SetClipRect({-1.0f, 1.0f}, {1.0f, -1.0f});
    root->Draw(glm::mat4(1.0f), true);

    EXPECT_TRUE(Near(PixelAt(-0.6f, 0.6f), ZvTest::Rgba(0, 0, 0))) << std::hex << PixelAt(-0.6f, 0.6f);
    EXPECT_TRUE(Near(PixelAt(-0.9f, 0.9f), ZvTest::Rgba(0, 0, 0))) << std::hex << PixelAt(-0.9f, 0.9f);
    EXPECT_TRUE(Near(PixelAt(-0.1f, 0.1f), ZvTest::Rgba(0, 0, 255)))
        << "an element that only touches its clip is drawn";
}
