#pragma once

#include <cstdint>

struct GLFWwindow;

namespace TQ::Platform
{
// The program's icon, compiled into the program: square, RGBA rows from the top.
struct IconImage
{
    int width;
    int height;
    const uint8_t* rgba;
};

const IconImage& GetProgramIcon();

// Gives the window the program's icon for its title bar and the task switcher.
void SetWindowIcon(GLFWwindow* window);
} // namespace TQ::Platform
