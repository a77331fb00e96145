#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"

void DenseVoxelActionMenuState::RebuildChannelControls()
{
    UpdatePlaybackControls();
    UpdateShaderPresetButtons();
}
