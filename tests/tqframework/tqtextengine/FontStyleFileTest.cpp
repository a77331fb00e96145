#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqtextengine/FontStyleFile.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
std::string Document(const std::string& typefaces, const std::string& styles)
{
    return "<?xml version=\"1.0\"?><fonts>" + typefaces + styles + "</fonts>";
}
} // namespace

TEST(FontStyleFile, TypefacesGiveFourPathsUnderFonts)
{
    FontStyleFile file;
    ASSERT_TRUE(file.Parse(Document("<typefaces>"
                                    "<typeface><styleNone value=\"Sans.ttf\"/></typeface>"
                                    "<typeface><styleItalic value=\"I.ttf\"/><styleBold/>"
                                    "<styleBoldItalic value=\"BI.ttf\"/></typeface>"
                                    "</typefaces>",
                                    "")));
    ASSERT_EQ(file.typefaces.size(), 2u);
    EXPECT_EQ(file.typefaces[0].paths, (std::array<std::string, 4>{"fonts/Sans.ttf", "", "", ""}));
    EXPECT_EQ(file.typefaces[1].paths, (std::array<std::string, 4>{"", "fonts/", "fonts/I.ttf", "fonts/BI.ttf"}));
    EXPECT_EQ(file.typefaces[1].faceIndex, 0);
    EXPECT_TRUE(file.styles.empty()); // no styles element: no style
}

TEST(FontStyleFile, StylesAreReadInOrderWithMissingValuesAsZero)
{
    FontStyleFile file;
    ASSERT_TRUE(file.Parse(Document("<typefaces/>", "<styles>"
                                                    "<style name=\"A\"><height value=\"20\"/><stroke value=\"0x2\"/>"
                                                    "<shadow value=\"4\"/></style>"
                                                    "<style name=\"B\"><stroke value=\"1\"/></style>"
                                                    "<style name=\"A\"><height/></style>"
                                                    "<style/>"
                                                    "</styles>")));
    ASSERT_EQ(file.styles.size(), 4u);
    const auto fields = [](const FontStyle& s) { return std::tuple(s.name, s.index, s.height, s.stroke, s.shadow); };
    EXPECT_EQ(fields(file.styles[0]), std::tuple(std::string("A"), 0, 20, 2, 4));
    EXPECT_EQ(fields(file.styles[1]), std::tuple(std::string("B"), 1, 0, 1, 0));
    EXPECT_EQ(fields(file.styles[2]), std::tuple(std::string("A"), 2, 0, 0, 0));
    EXPECT_EQ(fields(file.styles[3]), std::tuple(std::string(""), 3, 0, 0, 0));
}

TEST(FontStyleFile, ADocumentWithoutTypefacesIsRefused)
{
    for (const std::string& xml : {std::string("<fonts><styles/></fonts>"), std::string(""), std::string("<<<")})
    {
        ZvTest::LogCapture log;
        FontStyleFile file;
        EXPECT_FALSE(file.Parse(xml));
        EXPECT_TRUE(log.Contains("E: No root node in document!"));
        EXPECT_TRUE(log.Contains("File:"));
    }
    // The lists may also stand at the top of the document.
    FontStyleFile top;
    EXPECT_TRUE(top.Parse("<typefaces><typeface/></typefaces><styles><style name=\"S\"/></styles>"));
    EXPECT_EQ(top.typefaces.size(), 1u);
    EXPECT_EQ(top.styles.size(), 1u);
}

TEST(FontStyleFile, AMissingFileLeavesTheEngineUntouched)
{
    ZvTest::LogCapture log;
    TextEngine engine;
    LoadFontStyles(engine);
    EXPECT_TRUE(log.Contains("I: Reading Font File: fonts/fonts.xml"));
    EXPECT_TRUE(log.Contains("E: Missing file: fonts/fonts.xml"));
    EXPECT_FALSE(engine.IsInitialised());
}

// The build packs "fonts/fonts.xml" and its typefaces into data.tq in the build
// folder, where the tests run: the faces are read from the archive.
TEST(FontStyleFile, TheApplicationsFontsLoadFromTheResourceArchive)
{
    const TQ::FileHandle file(std::make_shared<TQ::DiskFile>("data.tq", TQ::IFile::FILE_READ), "data.tq");
    ASSERT_TRUE(file.Valid()) << "data.tq is missing from the build folder";
    TQ::FileSystem::AddArchive(std::make_shared<TQ::ZipReader>(file, TQ::GetResourceArchiveKey().c_str()));

    TextEngine engine;
    LoadFontStyles(engine);
    ASSERT_TRUE(engine.IsInitialised());
    ASSERT_GE(engine.GetFamilyCount(), 1u);
    EXPECT_NE(engine.GetFamily(0).faces[0], nullptr);
    EXPECT_NE(engine.GetFamily(0).faces[1], nullptr);
    for (const char* name : {"Regular", "Small", "Medium", "MediumLarge", "Large", "Heading2", "ScaleBar",
                             "ControllerLabel", "VRPromt", "Minimum"})
        EXPECT_EQ(engine.GetFontStyles()[engine.GetFontStyleIndex(name)].name, name);
    engine.SetDPI(72, 72);
    EXPECT_GT(engine.MeasureString("<b>Citation</b><n>text", glm::ivec4(255), engine.GetFontStyleIndex("Large")).x, 50);
}
