#pragma once

#include <cstdint>
#include <vector>

namespace TQ::Platform
{
// A borderless window with a transparent framebuffer that shows one picture
// (premultiplied blue, green, red, alpha rows from the top), centred in the work
// area of the primary monitor. Created hidden.
class SplashWindow
{
public:
    SplashWindow() = default;
    ~SplashWindow();

    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // False when there is no display or no window could be made.
    bool Create(int width, int height, const std::vector<uint8_t>& bgra);
    void Show();
    void Destroy();
    bool Valid() const { return m_window != nullptr; }

    // Left and top of a picture centred in a work area.
    static void Centre(int areaX, int areaY, int areaWidth, int areaHeight, int width, int height, int& left,
                       int& top);

private:
    void Draw();

    void* m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};
} // namespace TQ::Platform
