#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqtextengine/GlyphAtlas.h"
#include "tqframework/tqtextengine/TextBatch.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include "support/gl/GLTest.h"
#include "tqframework/tqtextengine/TextTestSupport.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace
{
TQ::FileHandle AssetFile(const std::string& name)
{
    const boost::filesystem::path path = boost::filesystem::path(ZV_ASSETS_DIR) / name;
    return TQ::FileHandle(std::make_shared<TQ::DiskFile>(path, TQ::IFile::FILE_READ), path);
}

// The rectangle of lit pixels, in pixels from the top-left corner.
struct Ink
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Any() const { return right >= 0; }
};

class TextDrawingTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_shader.Build("", "text", AssetFile("shaders/textShader.vs"), AssetFile("shaders/textShader.fs"),
                       TQ::FileHandle());
        ASSERT_NE(m_shader.GetProgramID(), TQ::Shader::kNoProgram);
        ZvTest::InitSansEngine(m_engine);
        m_engine.SetShader(&m_shader);
        m_engine.SetViewportSize({kWindowSize, kWindowSize});
    }

    void TearDown() override
    {
        glDisable(GL_BLEND);
        GLTest::TearDown();
    }

    Ink Draw(const std::string& text, glm::vec2 position, int32_t flags)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        m_engine.AddText(text, glm::ivec4(255), 0, position, flags);
        m_engine.Flush();
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
        Ink ink;
        for (int row = 0; row < kWindowSize; ++row)
            for (int x = 0; x < kWindowSize; ++x)
            {
                const uint8_t* p = &pixels[(static_cast<size_t>(row) * kWindowSize + x) * 4];
                if (p[0] < 64 && p[1] < 64 && p[2] < 64)
                    continue;
                const int y = kWindowSize - 1 - row;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        return ink;
    }

    TQ::Shader m_shader;
    TextEngine m_engine;
};
} // namespace

TEST_F(TextDrawingTest, TextIsDrawnInsideItsMeasuredBox)
{
    float extent = 0.0f;
    const glm::ivec2 size = m_engine.MeasureString("Hello", glm::ivec4(255), 0, &extent);
    const Ink ink = Draw("Hello", {10.0f, 40.0f}, TextEngine::LEFT | TextEngine::BOTTOM);
    ASSERT_TRUE(ink.Any());
    const TextEngine::FontGlyph found = m_engine.FindFont('H', false, false);
    const GlyphRecord& h = m_engine.GetAtlas()->GetGlyph(found.glyphIndex, found.fontId, 0, 72 * 257);
    const int top = 40 - static_cast<int>(h.ascender);
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, 10 + size.x);
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + size.y);
    // The ink fills most of the measured width, so the glyphs are not drawn shrunk.
    EXPECT_GT(ink.right - ink.left, size.x / 2);
}

TEST_F(TextDrawingTest, RightAndCentreAlignmentMoveTheTextOntoTheGivenX)
{
    const Ink left = Draw("Hello", {20.0f, 40.0f}, TextEngine::LEFT);
    const Ink right = Draw("Hello", {118.0f, 40.0f}, TextEngine::RIGHT);
    const Ink centred = Draw("Hello", {64.0f, 40.0f}, TextEngine::HCENTER);
    ASSERT_TRUE(left.Any() && right.Any() && centred.Any());
    const int width = left.right - left.left;
    EXPECT_NEAR(right.right - right.left, width, 1);
    EXPECT_LE(right.right, 118);
    EXPECT_GE(right.right, 114);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 64.0, 3.0);
    EXPECT_EQ(right.top, left.top); // alignment moves only across
}

TEST_F(TextDrawingTest, FlushDrawsEverythingAddedSinceTheLastFlushOnce)
{
    const Ink both = [&] {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        m_engine.AddText("a", glm::ivec4(255), 0, {10.0f, 30.0f}, TextEngine::LEFT);
        m_engine.AddText("b", glm::ivec4(255), 0, {10.0f, 90.0f}, TextEngine::LEFT);
        m_engine.Flush();
        Ink ink;
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
        for (int row = 0; row < kWindowSize; ++row)
            for (int x = 0; x < kWindowSize; ++x)
                if (pixels[(static_cast<size_t>(row) * kWindowSize + x) * 4 + 1] > 64)
                {
                    const int y = kWindowSize - 1 - row;
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ink.right = std::max(ink.right, x);
                }
        return ink;
    }();
    EXPECT_LT(both.top, 30);
    EXPECT_GT(both.bottom, 80);
    EXPECT_EQ(m_engine.GetBatch()->GetIndexCount(), 0);
}
