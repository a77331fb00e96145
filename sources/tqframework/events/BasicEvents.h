#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The framework's own event types, filled by the application's input handlers
// and by GUI elements.
namespace TQ::BasicEvents
{
// Key codes of OnKeyEvent. The desktop window sends only these; the letters
// follow the keyboard's W A S D Q E ... order, not the alphabet.
enum KeyCode : int32_t
{
    KeyW = 3, KeyA = 4, KeyS = 5, KeyD = 6, KeyQ = 7, KeyE = 8, KeyR = 9, KeyT = 10, KeyY = 11, KeyU = 12,
    KeyI = 13, KeyO = 14, KeyP = 15, KeyF = 16, KeyG = 17, KeyH = 18, KeyJ = 19, KeyK = 20, KeyL = 21, KeyZ = 22,
    KeyX = 23, KeyC = 24, KeyV = 25, KeyB = 26, KeyN = 27, KeyM = 28,
    KeyBackspace = 29, KeyLeftShift = 30, KeySpace = 31,
    KeyLeft = 32, KeyRight = 33, KeyUp = 34, KeyDown = 35,
    KeyLeftControl = 36, KeyRightControl = 37, KeyEscape = 38, KeyComma = 39, KeyFullStop = 40,
    KeyGraveAccent = 41, KeyPageUp = 42, KeyPageDown = 43,
    KeyF1 = 44, KeyF12 = 55,
    KeyPad1 = 56, KeyPad9 = 64,
};

enum KeyAction : int32_t
{
    KeyPressed = 1,
    KeyReleased = 2,
    KeyRepeated = 4,
};

enum MouseButton : int32_t
{
    MouseOther = -1,
    MouseLeft = 0,
    MouseRight = 1,
    MouseMiddle = 2,
};

enum ButtonAction : int32_t
{
    ButtonOther = -1,
    ButtonPressed = 1,
    ButtonReleased = 2,
};

struct OnKeyEvent
{
    int32_t key = 0;
    // The window system's own code of the key.
    int32_t nativeKey = 0;
    int32_t action = 0;
};

struct OnMouseButtonEvent
{
    int32_t button = MouseOther;
    int32_t action = ButtonOther;
};

struct OnMouseMoveEvent
{
    // Cursor position in window pixels, and the window's size when the event was made.
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
};

struct OnScrollEvent
{
    float offset = 0.0f;
    // True, with value 0, for the desktop wheel.
    bool isDesktopWheel = false;
    int32_t value = 0;
};

struct OnCharEvent
{
    uint32_t codePoint = 0;
};

struct OnJoystickMoveEvent
{
    float axes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// An activated GUI element or menu control; the element fills the last four
// fields with its own state.
struct GUIAction
{
    std::string action;
    std::string argument;
    int32_t value = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    bool flag = false;
    // Set by check boxes to their new state.
    bool checked = false;
    // False for the action that ends a gesture.
    bool inProgress = true;
    int32_t pointerIndex = 0;
};
} // namespace TQ::BasicEvents

namespace VoiceCmd
{
// A recognised spoken command: the id of the phrase pattern it matched and its
// words (the whole phrase, then the pattern's groups; the second word is the
// command's argument, e.g. a colour name).
struct VoiceCommandEvent
{
    int32_t kind = 0;
    std::vector<std::string> words;
    // A command for the menus by name ("ToggleChn", "ToggleSelection"): its argument
    // (a number as text), a flag and a number; -999 marks a state only mirrored.
    std::string command;
    std::string argument;
    bool flag = false;
    float number = 0.0f;
};
} // namespace VoiceCmd
