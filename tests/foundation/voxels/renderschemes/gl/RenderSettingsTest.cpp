#include "RenderSchemesFixture.h"

#include "foundation/voxels/renderschemes/RenderSchemeFile.h"
#include "misc/SHA256.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <json/json.h>
#include <png.h>

#include <cmath>
#include <fstream>

using ZvTest::RenderSchemesTest;
using Render = RenderSchemes::Render;

namespace
{
std::string Stored(ProjectIO::Project& project, const std::string& name)
{
    return project.GetDBAccessor().ReadString("default::" + name, "<absent>");
}

std::vector<uint8_t> Column(int height, uint8_t seed)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(seed + i);
    return pixels;
}

void WritePng(const boost::filesystem::path& path, const std::vector<uint8_t>& rgb, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1;
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.string().c_str(), 0, rgb.data(), 0, nullptr));
}

GLuint BoundOnUnit5()
{
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE5);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(static_cast<GLenum>(active));
    return static_cast<GLuint>(bound);
}
} // namespace

TEST_F(RenderSchemesTest, PaletteSelectionAndCycling)
{
    LoadTestScheme();
    RenderSchemes schemes;
    const auto& ids = RenderSchemes::SchemePaletteIds();

    schemes.NextPalette();
    EXPECT_EQ(schemes.GetCurrentPaletteID(), "");
    schemes.SetCurrentPalette(3);
    EXPECT_EQ(schemes.GetCurrentPaletteID(), ids.at(3));
    EXPECT_EQ(schemes.GetCurrentPaletteIDint(), 3);
    EXPECT_EQ(schemes.GetRaster().GetDataSize(), 0u);
    schemes.SetCurrentPalette(16);
    schemes.SetCurrentPalette(-1);
    EXPECT_EQ(schemes.GetCurrentPaletteID(), ids.at(3));

    // The cycle follows the key order and wraps around.
    const auto& textures = RenderSchemes::SchemePaletteTextures();
    schemes.SetCurrentPalette(textures.rbegin()->first);
    schemes.NextPalette();
    EXPECT_EQ(schemes.GetCurrentPaletteID(), textures.begin()->first);
    schemes.PreviousePalette();
    EXPECT_EQ(schemes.GetCurrentPaletteID(), textures.rbegin()->first);

    schemes.SetCurrentPalette(RenderSchemes::k_transferFunctionPaletteID);
    EXPECT_EQ(schemes.GetCurrentPaletteIDint(), 0);

    // Run-time palettes replace each other; the loaded ones stay.
    Raster a = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(1, 4, 1));
    Raster b = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(1, 8, 1));
    schemes.AddPalette("A", a);
    schemes.AddPalette("B", b);
    EXPECT_FALSE(schemes.HasPalette("A"));
    EXPECT_TRUE(schemes.HasPalette("B"));
    EXPECT_TRUE(schemes.HasPalette(ids.at(0)));
    EXPECT_EQ(schemes.GetCurrentPaletteID(), "B");
    EXPECT_EQ(schemes.GetRaster().GetSize(), glm::ivec3(1, 8, 1));
    EXPECT_EQ(schemes.GetCurrentPalette()->GetHeight(), 8u);

    // Asking for an unknown palette registers it empty.
    schemes.SetCurrentPalette(std::string("gone"));
    EXPECT_EQ(schemes.GetCurrentPalette(), nullptr);
    EXPECT_TRUE(schemes.HasPalette("gone"));
}

TEST_F(RenderSchemesTest, BindingTheColourMapOnUnit5)
{
    LoadTestScheme();
    RenderSchemes schemes;
    schemes.SetCurrentPalette(std::string(RenderSchemes::k_transferFunctionPaletteID));
    schemes.ApplyCurrentPalette();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    const GLuint transfer = BoundOnUnit5();
    ASSERT_NE(transfer, 0u);
    // The same texture is re-filled by the next upload.
    schemes.ApplyCurrentPalette();
    EXPECT_EQ(BoundOnUnit5(), transfer);
    glActiveTexture(GL_TEXTURE5);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 255);

    schemes.SetCurrentPalette(2);
    schemes.ApplyCurrentPalette();
    EXPECT_EQ(BoundOnUnit5(), schemes.GetCurrentPalette()->GetName());

    // A palette whose texture is gone leaves unit 5 as it was.
    const GLuint before = BoundOnUnit5();
    schemes.SetCurrentPalette(std::string("missing"));
    schemes.GetCurrentPalette();
    schemes.ApplyCurrentPalette();
    EXPECT_EQ(BoundOnUnit5(), before);
}

TEST_F(RenderSchemesTest, PngColourMapsFromThePicturesFolder)
{
    LoadTestScheme();
    const boost::filesystem::path folder = m_dir / "pictures" / "Zovista" / "ZovistaColorMaps";
    ASSERT_TRUE(boost::filesystem::is_directory(folder));
    const std::vector<uint8_t> first = Column(16, 10);
    WritePng(folder / "ramp.png", first, 16);
    WritePng(folder / "same.PNG", first, 16);
    WritePng(folder / "other.png", Column(16, 99), 16);
    std::ofstream(folder / "photo.jpg", std::ios::binary) << "\xff\xd8\xff\xe0 not a colour map";
    std::ofstream(folder / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";

    const size_t before = RenderSchemes::SchemePaletteTextures().size();
    RenderSchemeFile::LoadPngColorMaps();
    EXPECT_EQ(RenderSchemes::SchemePaletteTextures().size(), before + 2);
    ASSERT_EQ(RenderSchemes::SchemePaletteRasters().size(), 2u);

    const std::string key = sha256(first.data(), first.size());
    ASSERT_EQ(RenderSchemes::SchemePaletteRasters().count(key), 1u);
    const Raster raster = RenderSchemes::SchemePaletteRasters().at(key);
    EXPECT_EQ(raster.GetSize(), glm::ivec3(1, 255, 1));
    EXPECT_EQ(raster.GetDataType(), Raster::RGB8);
    EXPECT_EQ(raster.GetData()[0], 10);

    // Selected by key, the PNG palette brings its raster.
    RenderSchemes schemes;
    schemes.SetCurrentPalette(key);
    EXPECT_EQ(schemes.GetRaster().GetSize(), glm::ivec3(1, 255, 1));
    EXPECT_EQ(RenderSchemes::SchemePaletteIds().size(), 16u);

    RenderSchemes::Free();
    EXPECT_TRUE(RenderSchemes::SchemePaletteTextures().empty());
    EXPECT_TRUE(schemes.HasPalette(key));
}

TEST_F(RenderSchemesTest, SettingsInTheMetadataStore)
{
    LoadTestScheme();
    ProjectIO::Project project = ZvTest::MakeMetadataProject(m_dir / "db");
    RenderSchemes schemes;
    Render& alpha = schemes.GetRender(0);
    alpha.FindFloatParameter("Brightness")->value = std::log(2.0f);
    alpha.EnableOption("A", true, true);
    schemes.ActivateRender(2, true);
    schemes.SetCurrentPalette(5);
    schemes.GetTransferFunction()->SetPoints({{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(1.0f)}}, {{0.5f, 0.5f}});
    schemes.SaveShaderSettings(project, 3);

    EXPECT_EQ(Stored(project, "activeRenderer3"), "Gamma");
    EXPECT_EQ(Stored(project, "paletteHash3"), RenderSchemes::SchemePaletteIds().at(5));
    EXPECT_EQ(Stored(project, "renders3::Alpha::u_intensity"), "0.69315");
    EXPECT_EQ(Stored(project, "renders3::Alpha::u_threshold"), "0.10000 0.90000");
    EXPECT_EQ(Stored(project, "renders3::Alpha::enabledOptions"), "A ");
    EXPECT_EQ(Stored(project, "renders3::Beta::enabledOptions"), "");
    EXPECT_EQ(Stored(project, "activeRenderer"), "<absent>");
    std::string bytes;
    ASSERT_TRUE(project.GetDBAccessor().Get("default::transferFunctionColors3", &bytes));
    EXPECT_EQ(bytes.size(), 36u);
    ASSERT_TRUE(project.GetDBAccessor().Get("default::transferFunctionOpacity3", &bytes));
    EXPECT_EQ(bytes.size(), 12u);

    // Preset 0 and -1 share the names without a number.
    schemes.SaveShaderSettings(project, -1);
    EXPECT_EQ(Stored(project, "activeRenderer"), "Gamma");

    RenderSchemes loaded;
    loaded.LoadShaderSettings(project, 3);
    EXPECT_EQ(loaded.GetCurrentRenderID(), 2);
    EXPECT_EQ(loaded.GetCurrentPaletteID(), RenderSchemes::SchemePaletteIds().at(5));
    EXPECT_EQ(loaded.GetRaster().GetSize(), glm::ivec3(1, 256, 1));
    EXPECT_NEAR(loaded.GetRender(0).FindFloatParameter("Brightness")->value, 0.69315f, 1e-6f);
    EXPECT_TRUE(loaded.GetRender(0).IsOptionEnabled("A"));
    EXPECT_EQ(loaded.GetTransferFunction()->GetAlphaPoints().size(), 1u);
    EXPECT_EQ(loaded.GetTransferFunction()->GetColorPoints().size(), 2u);

    // A preset never stored: render 0, no palette, and an opaque white transfer function.
    RenderSchemes fresh;
    fresh.ActivateRender(1, true);
    fresh.LoadShaderSettings(project, 7);
    EXPECT_EQ(fresh.GetCurrentRenderID(), 0);
    EXPECT_EQ(fresh.GetCurrentPaletteID(), "");
    const Raster white = fresh.GetTransferFunction()->GetRaster();
    for (uint64_t i = 0; i < white.GetDataSize(); ++i)
        ASSERT_EQ(white.GetData()[i], 255) << i;
}

TEST_F(RenderSchemesTest, MalformedStoredSettingsKeepTheDefaults)
{
    LoadTestScheme();
    ProjectIO::Project project = ZvTest::MakeMetadataProject(m_dir / "db");
    ProjectIO::DBAccessor db = project.GetDBAccessor();
    db.WriteString("default::renders::Alpha::u_intensity", "bright");
    db.WriteString("default::renders::Alpha::u_threshold", "0.2 0.3");
    db.WriteString("default::renders::Alpha::u_gain", "1 2 3 4 5");
    db.WriteString("default::renders::Alpha::enabledOptions", "B ROI ");
    db.Put("default::transferFunctionColors", std::string("\x05\x00\x00\x00\x01", 5));
    db.Put("default::activeRenderer", std::string("\x01", 1));
    // The number the colour-map menus store: -2 is the transfer function.
    db.Put("default::palette", ProjectIO::DBValueCodec::EncodeRawInt(-2));

    ZvTest::LogCapture log;
    RenderSchemes schemes;
    schemes.LoadShaderSettings(project);
    EXPECT_TRUE(log.Contains("not numbers")) << log.Text();
    EXPECT_TRUE(log.Contains("unreadable")) << log.Text();
    Render& alpha = schemes.GetRender(0);
    EXPECT_FLOAT_EQ(alpha.FindFloatParameter("Brightness")->value, 0.0f);
    EXPECT_EQ(alpha.FindVec2Parameter("Threshold")->value, glm::vec2(0.2f, 0.3f));
    EXPECT_FLOAT_EQ(alpha.FindFloatParameter("Gain")->value, 0.5f);
    EXPECT_TRUE(alpha.IsOptionEnabled("B"));
    EXPECT_TRUE(schemes.GetTransferFunction()->GetColorPoints().empty());
    EXPECT_EQ(schemes.GetCurrentRenderID(), 0);
    EXPECT_EQ(schemes.GetCurrentPaletteID(), RenderSchemes::k_transferFunctionPaletteID);
}

TEST_F(RenderSchemesTest, JsonForm)
{
    LoadTestScheme();
    RenderSchemes schemes;
    Render& alpha = schemes.GetRender(0);
    alpha.FindFloatParameter("Brightness")->value = std::log(2.0f);
    alpha.EnableOption("A", true, true);
    schemes.SetCurrentPalette(std::string("transfer"));

    const Json::Value json = schemes.Serialize();
    EXPECT_EQ(json["ActiveRenderer"].asString(), "Alpha");
    EXPECT_EQ(json["Palette"].asString(), "transfer");
    EXPECT_EQ(json["Renders"]["Alpha"]["Sliders"]["u_intensity"].asString(), "0.693147");
    EXPECT_EQ(json["Renders"]["Alpha"]["Sliders"]["u_threshold"].asString(), "0.1 0.9");
    ASSERT_EQ(json["Renders"]["Alpha"]["EnabledOptions"].size(), 1u);
    EXPECT_EQ(json["Renders"]["Alpha"]["EnabledOptions"][0].asString(), "A");
    EXPECT_EQ(alpha.ToMap().at("u_intensity"), "0.69315");

    // Back from text, into a fresh copy on another render.
    RenderSchemes other;
    other.ActivateRender(2, true);
    other.Deserialize(Json::Value(Json::writeString(Json::StreamWriterBuilder(), json)));
    EXPECT_EQ(other.GetCurrentRenderID(), 0);
    EXPECT_TRUE(other.GetRender(0).IsOptionEnabled("A"));
    EXPECT_NEAR(other.GetRender(0).FindFloatParameter("Brightness")->value, std::log(2.0f), 1e-6f);
    EXPECT_EQ(other.GetCurrentPaletteID(), "transfer");
    EXPECT_EQ(other.GetSliceRender().GetName(), "Slice");

    // A colour-map number selects the built-in map; one outside the list is ignored.
    Json::Value byNumber(Json::objectValue);
    byNumber["Palette"] = 3;
    byNumber["ActiveRenderer"] = "Nobody";
    other.ActivateRender(1, true);
    other.Deserialize(byNumber);
    EXPECT_EQ(other.GetCurrentPaletteID(), RenderSchemes::SchemePaletteIds().at(3));
    EXPECT_EQ(other.GetCurrentRenderID(), 0);
    byNumber["Palette"] = "99";
    other.Deserialize(byNumber);
    EXPECT_EQ(other.GetCurrentPaletteID(), RenderSchemes::SchemePaletteIds().at(3));

    // Malformed input is logged and changes nothing.
    ZvTest::LogCapture log;
    other.Deserialize(Json::Value("{ not json"));
    other.Deserialize(Json::Value(Json::arrayValue));
    Json::Value wrongShape(Json::objectValue);
    wrongShape["Renders"]["Alpha"]["Sliders"]["u_intensity"] = Json::Value(Json::arrayValue);
    wrongShape["Renders"]["Alpha"]["EnabledOptions"] = "A";
    wrongShape["ActiveRenderer"] = 5;
    other.Deserialize(wrongShape);
    EXPECT_TRUE(log.Contains("not JSON")) << log.Text();
    EXPECT_NEAR(other.GetRender(0).FindFloatParameter("Brightness")->value, std::log(2.0f), 1e-6f);

    // A slider object moves values by uniform and component count only.
    Json::Value sliders(Json::objectValue);
    sliders["u_gain"] = 0.25;
    sliders["u_threshold"] = "0.3";
    other.GetRender(1).Deserialize(sliders);
    EXPECT_FLOAT_EQ(other.GetRender(1).FindFloatParameter("Gain")->value, 0.25f);
}
