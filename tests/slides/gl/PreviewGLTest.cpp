#include "slides/SlideFiles.h"
#include "support/RecordingSlidesHost.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/SupplementalLibrary.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "slides/LibraryPreview.h"
#include "slides/PresentationPreview.h"
#include "slides/SupplementalFileManager.h"
#include "slides/ThumbnailUpload.h"
#include "tqframework/Texture.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <epoxy/gl.h>

#include <memory>
#include <optional>

namespace
{
struct NoHeadset : IImageRenderHost
{
    bool IsHeadsetInUse() const override { return false; }
    GeometryRenderer* GetGeometryRenderer() const override { return nullptr; }
};

// A picture whose first row is bright and the rest dark.
Raster Thumbnail(Raster::DataType type, glm::ivec3 size)
{
    Raster picture = Raster::ConstructEmpty(type, size);
    uint8_t* first = picture.GetScanLinePtr(0, 0, true);
    std::fill(first, first + picture.GetScanLineSize(), uint8_t(250));
    return picture;
}

PresentationFile::Narration Item(const std::string& name, const std::optional<Raster>& thumbnail)
{
    PresentationFile::Narration item;
    item.narrationName = name;
    if (thumbnail)
    {
        item.narrationThumbnail = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::Serialise(item.narrationThumbnail, *thumbnail);
        item.narrationThumbnail.Seek(0);
    }
    return item;
}

GLint InternalFormatOf(const TQ::Texture& texture)
{
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, texture.GetName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    return format;
}

// The previews over a real image render, object scene and slide library in a
// program-data folder of their own.
class PreviewGLTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        boost::filesystem::create_directories(ProgramData());
        ConfigManager::SetVariableChangedCallback(nullptr);
        ConfigManager::SetStringVariable(SupplementalLibrary::kActiveFolderSetting, "");
        m_host.imageRender = &m_render;
        m_host.objectScene = &m_scene;
        m_host.library = &m_library;
        m_host.resourceTexture = TQ::Texture::Create();
    }
    void TearDown() override
    {
        m_manager.reset();
        m_state.reset();
        m_data.reset();
        GLTest::TearDown();
    }

    boost::filesystem::path ProgramData() const { return m_dir / "state" / "Zovista"; }
    void BuildManager()
    {
        m_library.ReloadLibrary();
        m_manager = std::make_unique<SupplementalFileManager>(m_host);
        m_host.manager = m_manager.get();
    }
    // Whether the panels' grab boxes are all in the scene's "Default" list (or none is).
    int InScene(const std::vector<ImageRender::Entry>& panels)
    {
        int found = 0;
        for (const ImageRender::Entry& entry : panels)
            if (m_scene.Remove(entry.second->GetInteractiveObject(), "Default"))
            {
                ++found;
                m_scene.Add(entry.second->GetInteractiveObject(), "Default");
            }
        return found;
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_state;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_data;
    NoHeadset m_renderHost;
    ImageRender m_render{m_renderHost};
    ObjectScene m_scene;
    SupplementalLibrary m_library;
    ZvTest::RecordingSlidesHost m_host;
    std::unique_ptr<SupplementalFileManager> m_manager;
};

TEST_F(PreviewGLTest, ThumbnailsUploadInTheFormatsOfTheirType)
{
    struct Case
    {
        Raster::DataType type;
        GLint internalFormat;
    };
    for (const Case& c : {Case{Raster::R8, GL_R8}, Case{Raster::RG8, GL_RG8}, Case{Raster::RGB8, GL_SRGB8},
                          Case{Raster::RGBA8, GL_SRGB8_ALPHA8}, Case{Raster::R16, GL_R16}})
    {
        SCOPED_TRACE(c.type);
        std::shared_ptr<TQ::Texture> texture = TQ::Texture::Create();
        texture->Bind(0);
        ASSERT_TRUE(UploadThumbnailRaster(Thumbnail(c.type, {6, 3, 1})));
        texture->Unbind();
        EXPECT_EQ(InternalFormatOf(*texture), c.internalFormat);
    }

    // Sixteen-bit samples arrive as they are, not as pairs of bytes.
    Raster wide = Raster::ConstructEmpty(Raster::R16, {2, 2, 1});
    reinterpret_cast<uint16_t*>(wide.GetData())[0] = 0x1234;
    std::shared_ptr<TQ::Texture> texture = TQ::Texture::Create();
    texture->Bind(0);
    ASSERT_TRUE(UploadThumbnailRaster(wide));
    uint16_t back[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_SHORT, back);
    texture->Unbind();
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_FALSE(UploadThumbnailRaster(Raster()));
}

TEST_F(PreviewGLTest, APresentationGivesOnePanelPerNarrationItem)
{
    m_host.presentation.narrations = {Item("intro", Thumbnail(Raster::RGB8, {16, 9, 1})),
                                      Item("middle", std::nullopt),
                                      Item("end", Thumbnail(Raster::RGBA8, {16, 9, 1}))};
    PresentationPreview preview;
    preview.SetHost(&m_host);
    preview.Load();

    const std::vector<ImageRender::Entry> panels = m_render.GetPanelsOfLayer(PresentationPreview::kLayer);
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].second->GetSize(), glm::vec2(160, 90));
    EXPECT_EQ(panels[1].second->GetSize(), glm::vec2(106, 106));
    EXPECT_EQ(panels[2].second->GetSize(), glm::vec2(160, 90));
    EXPECT_EQ(panels[1].second->GetTexture(), m_host.resourceTexture);
    EXPECT_EQ(m_host.textureNames, std::vector<std::string>{"defaultProjectThumbnail.pvr"});
    EXPECT_EQ(InternalFormatOf(*panels[0].second->GetTexture()), GL_SRGB8);
    EXPECT_EQ(InternalFormatOf(*panels[2].second->GetTexture()), GL_SRGB8_ALPHA8);
    EXPECT_EQ(InScene(panels), 3);
    EXPECT_EQ(preview.GetSizes().size(), 3u);

    // Mirrored: the thumbnail's first row is the texture's last.
    std::vector<uint8_t> texels(16 * 9 * 3);
    panels[0].second->GetTexture()->Bind(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    panels[0].second->GetTexture()->Unbind();
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels[8 * 16 * 3], 250);

    // A second load replaces the panels.
    preview.Load();
    EXPECT_EQ(m_render.GetPanelsOfLayer(PresentationPreview::kLayer).size(), 3u);
    EXPECT_EQ(InScene(m_render.GetPanelsOfLayer(PresentationPreview::kLayer)), 3);
    EXPECT_EQ(InScene(panels), 0);
}

TEST_F(PreviewGLTest, LoadIfNeededLoadsOnlyWhenShownAndDirty)
{
    m_host.presentation.narrations = {Item("only", std::nullopt)};
    struct Case
    {
        bool shown;
        bool dirty;
        bool loads;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                          Case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.shown << c.dirty);
        PresentationPreview preview;
        preview.SetHost(&m_host);
        preview.SetIsShown(c.shown);
        preview.SetIsDirty(c.dirty);
        for (const ImageRender::Entry& entry : m_render.GetPanelsOfLayer(PresentationPreview::kLayer))
            m_render.RemovePanel(entry.second);
        preview.LoadIfNeeded(0.016f);
        EXPECT_EQ(m_render.GetPanelsOfLayer(PresentationPreview::kLayer).size(), c.loads ? 1u : 0u);
        EXPECT_EQ(preview.GetIsDirty(), c.dirty && !c.loads);
    }
}

TEST_F(PreviewGLTest, AClickReplaysThePresentationFromThatItemAndADragDoesNothing)
{
    // Layout 3: module, narration, narration, module, narration. The file's name is
    // not the title.
    m_host.presentation.header.formatVersion = 3;
    m_host.presentation.header.title = "A Tour of the Heart";
    m_host.presentation.narrations = {Item("n0", std::nullopt), Item("n1", std::nullopt), Item("n2", std::nullopt)};
    using P = PresentationFile;
    m_host.presentation.presentationOrder = {P::LearningModuleItem, P::NarrationItem, P::NarrationItem,
                                             P::LearningModuleItem, P::NarrationItem};
    m_host.presentationPath = "presentation/heart_tour.zvp";
    PresentationPreview preview;
    preview.SetHost(&m_host);
    preview.Load();
    const std::vector<ImageRender::Entry> panels = m_render.GetPanelsOfLayer(PresentationPreview::kLayer);
    ASSERT_EQ(panels.size(), 3u);

    panels[2].second->SetClickable(false);
    panels[2].second->GetInteractiveObject()->m_onRelease();
    EXPECT_TRUE(m_host.journal.empty());

    panels[2].second->SetClickable(true);
    panels[2].second->GetInteractiveObject()->m_onRelease();
    EXPECT_EQ(m_host.journal,
              (std::vector<std::string>{"stop narration", "stop presentation now", "play heart_tour from 4"}));

    // Without a play order the index is the narration's own.
    m_host.journal.clear();
    m_host.presentation.header.formatVersion = 2;
    preview.Load();
    m_render.GetPanelsOfLayer(PresentationPreview::kLayer)[1].second->GetInteractiveObject()->m_onRelease();
    EXPECT_EQ(m_host.journal.back(), "play heart_tour from 1");
}

TEST_F(PreviewGLTest, TheSlideStripStepsSelectsAndShowsCardThumbnails)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        ZvTest::WriteSlidePng(ProgramData() / "supplemental" / name, 40, 20);
    ZvTest::WriteSlidePng(m_dir / "full.png", 300, 200);
    ZvTest::WriteSlidePng(m_dir / "thumb.png", 30, 20);
    const std::string thumb = ZvTest::SlideFileBytes(m_dir / "thumb.png");
    ZvTest::WriteSlideCard(ProgramData() / "supplemental" / "Heart.zvc", ZvTest::SlideFileBytes(m_dir / "full.png"),
                           thumb);
    BuildManager();
    LibraryPreview preview;
    preview.SetHost(&m_host);
    preview.Refresh();

    const std::vector<boost::filesystem::path> active = m_library.GetActiveFilesList();
    ASSERT_EQ(active.size(), 4u);
    const std::vector<ImageRender::Entry> panels = m_render.GetPanelsOfLayer(LibraryPreview::kLayer);
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(InScene(panels), 4);
    for (size_t i = 0; i < active.size(); ++i)
    {
        SCOPED_TRACE(active[i].string());
        EXPECT_EQ(panels[i].second->GetName(), active[i].string());
        const bool card = active[i].extension() == ".zvc";
        EXPECT_EQ(panels[i].second->GetSize(), card ? glm::vec2(30, 20) : glm::vec2(40, 20));
        EXPECT_EQ(InternalFormatOf(*panels[i].second->GetTexture()), GL_SRGB8);
    }
    EXPECT_EQ(ZvTest::SlideFileBytes(ProgramData() / LibraryPreview::kCardThumbnailFile), thumb);

    // Stepping: 3, 4 (no slide), 0; back from 0 to 4.
    m_manager->SetSlideIndex(3);
    preview.Next();
    EXPECT_EQ(m_manager->GetSlideIndex(), 4);
    preview.Next();
    EXPECT_EQ(m_manager->GetSlideIndex(), 0);
    preview.Previous();
    EXPECT_EQ(m_manager->GetSlideIndex(), 4);

    // A touched panel shows its slide and alone is highlighted; a dragged one does nothing.
    panels[1].second->GetInteractiveObject()->m_onRelease();
    EXPECT_EQ(m_manager->GetSlideIndex(), 1);
    EXPECT_TRUE(panels[1].second->IsSelected());
    panels[2].second->SetClickable(false);
    panels[2].second->GetInteractiveObject()->m_onRelease();
    EXPECT_EQ(m_manager->GetSlideIndex(), 1);
    EXPECT_FALSE(panels[2].second->IsSelected());

    // The same number of slides keeps the textures; an empty folder leaves no panels
    // and keeps them too.
    const std::vector<std::shared_ptr<TQ::Texture>> textures = preview.GetTextures();
    preview.Load();
    EXPECT_EQ(preview.GetTextures(), textures);
    boost::filesystem::create_directories(ProgramData() / "supplemental" / "empty");
    m_library.ReloadLibrary();
    m_library.SetActiveFilesList("empty");
    preview.Load();
    EXPECT_TRUE(m_render.GetPanelsOfLayer(LibraryPreview::kLayer).empty());
    EXPECT_EQ(InScene(panels), 0);
    EXPECT_EQ(preview.GetTextures(), textures);
}
} // namespace
