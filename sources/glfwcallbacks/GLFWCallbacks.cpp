#include "glfwcallbacks/GLFWCallbacks.h"

#include "tqframework/events/BasicEvents.h"
#include "zvapplication/zvApplication.h"

#include <GLFW/glfw3.h>

namespace
{
// The hot key that the application handles as "show the profiler".
constexpr int kHotKeyId = 100;

struct KeyMapping
{
    int glfwKey;
    int32_t code;
};

constexpr KeyMapping kKeys[] = {
    {GLFW_KEY_W, 3},          {GLFW_KEY_A, 4},           {GLFW_KEY_S, 5},         {GLFW_KEY_D, 6},
    {GLFW_KEY_Q, 7},          {GLFW_KEY_E, 8},           {GLFW_KEY_R, 9},         {GLFW_KEY_T, 10},
    {GLFW_KEY_Y, 11},         {GLFW_KEY_U, 12},          {GLFW_KEY_I, 13},        {GLFW_KEY_O, 14},
    {GLFW_KEY_P, 15},         {GLFW_KEY_F, 16},          {GLFW_KEY_G, 17},        {GLFW_KEY_H, 18},
    {GLFW_KEY_J, 19},         {GLFW_KEY_K, 20},          {GLFW_KEY_L, 21},        {GLFW_KEY_Z, 22},
    {GLFW_KEY_X, 23},         {GLFW_KEY_C, 24},          {GLFW_KEY_V, 25},        {GLFW_KEY_B, 26},
    {GLFW_KEY_N, 27},         {GLFW_KEY_M, 28},          {GLFW_KEY_BACKSPACE, 29}, {GLFW_KEY_LEFT_SHIFT, 30},
    {GLFW_KEY_SPACE, 31},     {GLFW_KEY_LEFT, 32},       {GLFW_KEY_RIGHT, 33},    {GLFW_KEY_UP, 34},
    {GLFW_KEY_DOWN, 35},      {GLFW_KEY_LEFT_CONTROL, 36}, {GLFW_KEY_RIGHT_CONTROL, 37}, {GLFW_KEY_ESCAPE, 38},
    {GLFW_KEY_COMMA, 39},     {GLFW_KEY_PERIOD, 40},     {GLFW_KEY_GRAVE_ACCENT, 41}, {GLFW_KEY_PAGE_UP, 42},
    {GLFW_KEY_PAGE_DOWN, 43},
};

WindowInputLookup s_lookup = nullptr;

WindowInputTarget TargetOf(GLFWwindow* window)
{
    if (!window || !s_lookup)
        return {};
    return s_lookup(window);
}

zvApplication* AppOf(GLFWwindow* window)
{
    return TargetOf(window).app;
}
} // namespace

int32_t MapGLFWKey(int glfwKey)
{
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12)
        return TQ::BasicEvents::KeyF1 + (glfwKey - GLFW_KEY_F1);
    if (glfwKey >= GLFW_KEY_KP_1 && glfwKey <= GLFW_KEY_KP_9)
        return TQ::BasicEvents::KeyPad1 + (glfwKey - GLFW_KEY_KP_1);
    for (const KeyMapping& mapping : kKeys)
        if (mapping.glfwKey == glfwKey)
            return mapping.code;
    return -1;
}

int32_t MapGLFWKeyAction(int glfwAction)
{
    switch (glfwAction)
    {
    case GLFW_RELEASE:
        return TQ::BasicEvents::KeyReleased;
    case GLFW_PRESS:
        return TQ::BasicEvents::KeyPressed;
    default:
        return TQ::BasicEvents::KeyRepeated;
    }
}

int32_t MapGLFWMouseButton(int glfwButton)
{
    switch (glfwButton)
    {
    case GLFW_MOUSE_BUTTON_LEFT:
        return TQ::BasicEvents::MouseLeft;
    case GLFW_MOUSE_BUTTON_RIGHT:
        return TQ::BasicEvents::MouseRight;
    case GLFW_MOUSE_BUTTON_MIDDLE:
        return TQ::BasicEvents::MouseMiddle;
    default:
        return TQ::BasicEvents::MouseOther;
    }
}

int32_t MapGLFWButtonAction(int glfwAction)
{
    switch (glfwAction)
    {
    case GLFW_RELEASE:
        return TQ::BasicEvents::ButtonReleased;
    case GLFW_PRESS:
        return TQ::BasicEvents::ButtonPressed;
    default:
        return TQ::BasicEvents::ButtonOther;
    }
}

void GLFWKeyCallback(GLFWwindow* window, int key, int, int action, int modifiers)
{
    const WindowInputTarget target = TargetOf(window);
    zvApplication* app = target.app;
    if (!app)
        return;
    // The hot key: this window layer sees Alt+P itself rather than through a
    // system-wide registration, and only once the driver has registered it.
    constexpr int kModifiers = GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER;
    if (key == GLFW_KEY_P && action == GLFW_PRESS && (modifiers & kModifiers) == GLFW_MOD_ALT)
    {
        if (target.hotKeyRegistered)
        {
            app->OnHotKey(kHotKeyId);
            return;
        }
    }
    const int32_t code = MapGLFWKey(key);
    if (code < 0)
        return;
    TQ::BasicEvents::OnKeyEvent event;
    event.key = code;
    event.nativeKey = key;
    event.action = MapGLFWKeyAction(action);
    app->OnKeyPressed(event);
}

void GLFWCharCallback(GLFWwindow* window, unsigned int codePoint)
{
    if (zvApplication* app = AppOf(window))
        app->OnCharEvent(TQ::BasicEvents::OnCharEvent{codePoint});
}

void GLFWMouseButtonCallback(GLFWwindow* window, int button, int action, int)
{
    if (zvApplication* app = AppOf(window))
        app->OnMousePressed(TQ::BasicEvents::OnMouseButtonEvent{MapGLFWMouseButton(button), MapGLFWButtonAction(action)});
}

void GLFWCursorPosCallback(GLFWwindow* window, double x, double y)
{
    zvApplication* app = AppOf(window);
    if (!app)
        return;
    TQ::BasicEvents::OnMouseMoveEvent event;
    event.x = static_cast<float>(x);
    event.y = static_cast<float>(y);
    glfwGetWindowSize(window, &event.width, &event.height);
    app->OnMouseMove(event);
}

void GLFWScrollCallback(GLFWwindow* window, double, double yOffset)
{
    if (zvApplication* app = AppOf(window))
        app->OnScrollEvent(TQ::BasicEvents::OnScrollEvent{static_cast<float>(yOffset), true, 0});
}

void GLFWIconifyCallback(GLFWwindow* window, int iconified)
{
    if (zvApplication* app = AppOf(window))
        app->OnIconifyEvent(iconified == GLFW_TRUE);
}

void InstallInputCallbacks(GLFWwindow* window, WindowInputLookup lookup)
{
    s_lookup = lookup;
    glfwSetKeyCallback(window, &GLFWKeyCallback);
    glfwSetCharCallback(window, &GLFWCharCallback);
    glfwSetMouseButtonCallback(window, &GLFWMouseButtonCallback);
    glfwSetCursorPosCallback(window, &GLFWCursorPosCallback);
    glfwSetScrollCallback(window, &GLFWScrollCallback);
    glfwSetWindowIconifyCallback(window, &GLFWIconifyCallback);
}
