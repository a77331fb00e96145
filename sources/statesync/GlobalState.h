#pragma once

#include <cstddef>
#include <cstdint>

namespace StateSync
{
// One user's confetti stream: when it started (0 stopped) and whether it comes from
// the user's second hand.
#pragma pack(push, 1)
struct ConfettiSlot
{
    double time;
    uint8_t secondHand;
    uint8_t unused[7];
};

// The fixed part of the shared state. Peers exchange and diff these bytes as they
// are, so the layout is the protocol: packed, little-endian, 8209 bytes. Per-user
// arrays are indexed by the user slot 0..31; matrices are 16 floats column by
// column; bools are one byte.
struct GlobalState
{
    uint32_t serverTick;
    float projectTransformation[16];
    float attachedProjectTransformation[16];
    uint32_t clientCount;
    float cutplanes[10][4];
    float headTransforms[32][16];
    float firstHandTransforms[32][16];
    float secondHandTransforms[32][16];
    int32_t shaderVariant;
    int32_t shaderRenderID;
    int32_t colorMatrix[4];
    int32_t colorPalette;
    int32_t attachedShaderVariant;
    int32_t attachedShaderRenderID;
    int32_t attachedColorMatrix[4];
    int32_t attachedColorPalette;
    int32_t countingPointUniqueID;
    float roi[6];
    int32_t spinRotationCount;
    float spinRotationDirection[3];
    float spinRotationPoint[3];
    int32_t recordVersion;
    float meshTransformation[16];
    float attachedMeshTransformation[16];
    uint32_t userColors[32];
    uint8_t shouldClearWhiteboard;
    uint32_t menusOpen;
    float surfaceGlobalOpacity;
    uint8_t userEmotions[32];
    ConfettiSlot confetti[32];
    uint8_t isRoomOn;
    int32_t skyboxID;
    uint8_t narrationState;
    uint8_t inactiveUsers[32];
    uint32_t mutedUsers;
    double partyMode;
    uint8_t roiLocked;
    // Low byte the menu state, high byte the slot of the user who controls the room.
    uint16_t narrationMenuState;
    float narrationMenuTransform[16];
    float narrationViewerPosition[3];
    float narrationViewerLookDirection[3];
    float roomBrightness;
    uint8_t useAutoBrightness;
    uint8_t mvdSource;
    float mvdTransformation[16];
    int32_t mvdAxisIndex[4];
    uint32_t leftRadialMenusOpen;
    uint32_t rightRadialMenusOpen;
    uint8_t overlapMasks;
    int32_t maskDisplayFlags;
    float cutplaneAngleOffsets[32];
    uint8_t cutMeshes;
    float meshCutDistance;
    uint32_t timepointID;
    uint32_t attachedTimepointID;
    uint8_t isMoviePlaying;
    uint8_t isAttachedMoviePlaying;
    uint8_t frameHz;
    uint8_t attachedFrameHz;
    char multiTrackingHash[65];
    uint8_t furnitureSettingID;
    uint8_t chairCount;
    uint8_t userAvatarVersions[32];
    uint8_t isMirrorModeEnabled;
    int32_t userAudioMeans[32];
    float rayCasterTransform[16];
    uint8_t isRayCasterSaved;
    float droneCameraTransform[16];
    uint8_t leftRadialMenuSelection[32];
    uint8_t rightRadialMenuSelection[32];
    uint8_t spinOn;
    uint8_t hardwareType[32];
    uint8_t useHighestTagOpacity;
    uint32_t menuPanelVisibility;
};

// One user's slot of the audio record: the latest samples and when they were taken.
struct UserAudioSlot
{
    static constexpr size_t kSampleCount = 1354;
    int16_t samples[kSampleCount];
    uint8_t unused[4];
    double time;
};
#pragma pack(pop)

static_assert(sizeof(GlobalState) == 8209, "the fixed record is 8209 bytes on the wire");
static_assert(sizeof(UserAudioSlot) == 2720);

constexpr size_t kUserSlots = 32;
// 32 user slots, then an unused i32 and 4 bytes of padding.
constexpr size_t kUserAudioRecordSize = kUserSlots * sizeof(UserAudioSlot) + 8;

// The values a session starts with.
GlobalState MakeDefaultGlobalState();
} // namespace StateSync
