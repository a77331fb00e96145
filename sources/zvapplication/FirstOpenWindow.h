#pragma once

#include <cstdint>

class HUD;
class VoxelProject;

// The window of a project that shows its data at first sight. A project whose
// window still spans its whole type, while its data fills less than a tenth of
// it (a 12-bit camera's values in a 16-bit file), looks black; once per opening,
// such a project gets the automatic window of the volume-action menu's auto
// button, and the head-up display says so. Nothing is stored: the user saves the
// window with the project's other settings, or not.
class FirstOpenWindow
{
public:
    // Once per frame with the project in the room, null when there is none.
    void Update(VoxelProject* project, HUD* hud);

    // The share of its type that data may fill and still get the automatic window.
    static constexpr float kFilledShare = 0.1f;

private:
    enum class Step
    {
        Done,
        AskForHistogram,
        WaitForHistogram,
    };
    const VoxelProject* m_project = nullptr;
    uint64_t m_serial = 0;
    Step m_step = Step::Done;
};
