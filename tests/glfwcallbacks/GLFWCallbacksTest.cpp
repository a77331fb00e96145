#include "glfwcallbacks/GLFWCallbacks.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

TEST(GLFWCallbacksTest, KeysMapToTheFrameworkCodesAndTheRestIsDropped)
{
    struct Case
    {
        int glfwKey;
        int code;
    };
    const Case cases[] = {
        {87, 3},   {65, 4},   {83, 5},   {68, 6},   {81, 7},   {69, 8},   {82, 9},   {84, 10},  {89, 11},
        {85, 12},  {73, 13},  {79, 14},  {80, 15},  {70, 16},  {71, 17},  {72, 18},  {74, 19},  {75, 20},
        {76, 21},  {90, 22},  {88, 23},  {67, 24},  {86, 25},  {66, 26},  {78, 27},  {77, 28},  {259, 29},
        {340, 30}, {32, 31},  {263, 32}, {262, 33}, {265, 34}, {264, 35}, {341, 36}, {345, 37}, {256, 38},
        {44, 39},  {46, 40},  {96, 41},  {266, 42}, {267, 43}, {290, 44}, {295, 49}, {301, 55}, {321, 56},
        {325, 60}, {329, 64},
        // Digits, enter, tab, delete, alt, right shift, keypad 0, F13, unknown keys.
        {53, -1},  {257, -1}, {258, -1}, {261, -1}, {342, -1}, {344, -1}, {320, -1}, {302, -1}, {-1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapGLFWKey(c.glfwKey), c.code) << "GLFW key " << c.glfwKey;
}

TEST(GLFWCallbacksTest, ActionsAndButtonsMapToTheFrameworkValues)
{
    EXPECT_EQ(MapGLFWKeyAction(GLFW_PRESS), 1);
    EXPECT_EQ(MapGLFWKeyAction(GLFW_RELEASE), 2);
    EXPECT_EQ(MapGLFWKeyAction(GLFW_REPEAT), 4);

    EXPECT_EQ(MapGLFWMouseButton(GLFW_MOUSE_BUTTON_LEFT), 0);
    EXPECT_EQ(MapGLFWMouseButton(GLFW_MOUSE_BUTTON_RIGHT), 1);
    EXPECT_EQ(MapGLFWMouseButton(GLFW_MOUSE_BUTTON_MIDDLE), 2);
    EXPECT_EQ(MapGLFWMouseButton(GLFW_MOUSE_BUTTON_4), -1);
    EXPECT_EQ(MapGLFWButtonAction(GLFW_PRESS), 1);
    EXPECT_EQ(MapGLFWButtonAction(GLFW_RELEASE), 2);
    EXPECT_EQ(MapGLFWButtonAction(GLFW_REPEAT), -1);
}

TEST(GLFWCallbacksTest, EventsForNoWindowAreIgnored)
{
    GLFWKeyCallback(nullptr, GLFW_KEY_W, 0, GLFW_PRESS, 0);
    GLFWCharCallback(nullptr, 53);
    GLFWMouseButtonCallback(nullptr, 0, GLFW_PRESS, 0);
    GLFWCursorPosCallback(nullptr, 1.0, 2.0);
    GLFWScrollCallback(nullptr, 0.0, 1.0);
    GLFWIconifyCallback(nullptr, 1);
}
