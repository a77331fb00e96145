#include "DrawProjectFixture.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "capture/ImageEncoding.h"
#include "capture/ImageFiles.h"
#include "core/Core.h"

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <vector>

namespace
{
using CaptureFrameTest = ZvTest::DrawProjectFixture;

TEST_F(CaptureFrameTest, APhotoOfTheOpenedProjectIsOneOffScreenFrame)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    const int side = ZvTest::GLTest::kWindowSize;
    m_app.SetScreenViewportSize({side, side, side, side});
    CaptureManager* capture = m_app.GetCore()->GetCaptureManager();
    ASSERT_NE(capture, nullptr);
    std::vector<Raster> photos;
    capture->SetReciever(std::make_shared<FrameCallbackReceiver>(glm::ivec2(160, 90), false,
                                                                 [&photos](Raster photo) { photos.push_back(photo); }));
    m_app.DrawAll();
    capture->Update(0.016f);
    EXPECT_FALSE(capture->HasCaptureReceiver());
    m_app.DrawAll();

    ASSERT_EQ(photos.size(), 1u);
    const Raster& photo = photos[0];
    ASSERT_TRUE(photo.Valid());
    EXPECT_EQ(photo.GetSize(), glm::ivec3(160, 90, 1));
    EXPECT_EQ(photo.GetDataType(), Raster::RGB8);
    // The project fills the middle; the corners show the empty background.
    EXPECT_GT(int(photo.GetScanLinePtr(45, 0, true)[80 * 3]), 20);
    EXPECT_EQ(int(photo.GetScanLinePtr(1, 0, true)[3]), 0);

    // It is written as PNG and JPEG.
    const std::vector<unsigned char> png = Raster2PNG(photo);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    const std::vector<unsigned char> jpeg = Raster2JPEG(photo, 90);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const std::string path = (m_dir / "photo.png").string();
    WritePngFile(photo, path, TQ::Location::WorkingDir, false);
    EXPECT_GT(boost::filesystem::file_size(path), 8u);
}
} // namespace
