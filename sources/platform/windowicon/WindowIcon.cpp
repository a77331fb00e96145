#include "platform/windowicon/WindowIcon.h"

#include <GLFW/glfw3.h>

#include <array>

namespace TQ::Platform
{
namespace
{
constexpr int kIconSize = 32;
using IconPixels = std::array<uint8_t, kIconSize * kIconSize * 4>;

// A rounded dark-blue tile with a light "Z": the top and bottom bars and the
// diagonal between them. Built by the compiler, so the program carries only bytes.
constexpr IconPixels MakeIcon()
{
    IconPixels pixels{};
    constexpr int last = kIconSize - 1;
    constexpr int corner = 5;
    for (int y = 0; y < kIconSize; ++y)
    {
        for (int x = 0; x < kIconSize; ++x)
        {
            const int dx = x < corner ? corner - x : (x > last - corner ? x - (last - corner) : 0);
            const int dy = y < corner ? corner - y : (y > last - corner ? y - (last - corner) : 0);
            const bool inside = dx * dx + dy * dy <= corner * corner;
            const bool bar = x >= 7 && x <= 24 && ((y >= 6 && y <= 9) || (y >= 22 && y <= 25));
            const int diagonal = (24 - x) - (y - 9) * 17 / 13; // zero on the stroke
            const bool stroke = y > 9 && y < 22 && diagonal >= -2 && diagonal <= 2;
            uint8_t* p = pixels.data() + (y * kIconSize + x) * 4;
            if (!inside)
                continue; // transparent corner
            if (bar || stroke)
            {
                p[0] = 235;
                p[1] = 244;
                p[2] = 255;
            }
            else
            {
                p[0] = 20;
                p[1] = 64;
                p[2] = static_cast<uint8_t>(120 + y * 3);
            }
            p[3] = 255;
        }
    }
    return pixels;
}

constexpr IconPixels kIconPixels = MakeIcon();
} // namespace

const IconImage& GetProgramIcon()
{
    static const IconImage s_icon{kIconSize, kIconSize, kIconPixels.data()};
    return s_icon;
}

void SetWindowIcon(GLFWwindow* window)
{
    if (!window)
        return;
    const IconImage& icon = GetProgramIcon();
    GLFWimage image{icon.width, icon.height, const_cast<unsigned char*>(icon.rgba)};
    glfwSetWindowIcon(window, 1, &image);
}
} // namespace TQ::Platform
