#include "statesync/GlobalState.h"

#include <cstddef>
#include <cstring>

namespace StateSync
{
namespace
{
// Packed members are written through their offsets, never through typed pointers.
void SetMatrix(GlobalState& state, size_t offset, float lastElement)
{
    float matrix[16] = {};
    for (int i = 0; i < 16; i += 5)
        matrix[i] = 1.0f;
    matrix[15] = lastElement;
    std::memcpy(reinterpret_cast<char*>(&state) + offset, matrix, sizeof(matrix));
}
} // namespace

GlobalState MakeDefaultGlobalState()
{
    GlobalState state;
    std::memset(&state, 0, sizeof(state));

    SetMatrix(state, offsetof(GlobalState, projectTransformation), 1.2f);
    SetMatrix(state, offsetof(GlobalState, attachedProjectTransformation), 1.2f);

    state.shaderVariant = -1;
    state.shaderRenderID = -1;
    state.colorPalette = -1;
    state.attachedShaderVariant = -1;
    state.attachedShaderRenderID = -1;
    state.attachedColorPalette = -1;
    for (int i = 0; i < 4; ++i)
    {
        state.colorMatrix[i] = -1;
        state.attachedColorMatrix[i] = -1;
    }
    state.recordVersion = 29;
    state.userColors[0] = 0xFFDDDDDDu;
    state.isRoomOn = 1;
    state.skyboxID = -1;
    state.roomBrightness = 1.0f;
    state.useAutoBrightness = 1;
    state.maskDisplayFlags = 60;
    SetMatrix(state, offsetof(GlobalState, droneCameraTransform), 1.0f);
    std::memset(state.hardwareType, 6, sizeof(state.hardwareType));
    return state;
}
} // namespace StateSync
