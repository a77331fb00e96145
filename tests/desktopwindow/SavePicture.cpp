#include "desktopwindow/DesktopWindow.h"

#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ZvTest
{
void SavePicture(const Picture& picture, const std::string& name)
{
    const char* folder = std::getenv("ZV_TEST_PICTURES");
    if (!folder || !*folder || picture.width <= 0 || picture.height <= 0)
        return;
    // Top row first, as image files keep it.
    const int stride = picture.width * 4;
    stbi_flip_vertically_on_write(1);
    stbi_write_png((std::string(folder) + "/" + name + ".png").c_str(), picture.width, picture.height, 4,
                   picture.rgba.data(), stride);
}
} // namespace ZvTest
