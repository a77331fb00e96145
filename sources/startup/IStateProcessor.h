#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>

namespace StateSync
{
class WorldState;
}

// Reads the payload of one numbered shared-state item and stores it in a world
// state. Processors are stateless; the register creates one per item.
class IStateProcessor
{
public:
    // The shared-state items and their ids on the wire.
    enum Types : uint32_t
    {
        ProjectTransformation = 201,
        AttachedProjectTransformation = 202,
        OpenedProject = 500,
        AttachedProject = 501,
        Cutplanes = 203,
        HeadTransform = 204,
        HandleTransforms = 205,
        ToolNames = 504,
        UserGeometry = 505,
        UserAudioBuffer = 400,
        CountingPointUniqueID = 214,
        ROI = 215,
        ShaderVariant = 206,
        ShaderUniforms = 502,
        ShaderRenderID = 208,
        ColorMatrix = 210,
        ColorPalette = 212,
        PaletteHash = 522,
        AttachedShaderVariant = 207,
        AttachedShaderUniforms = 503,
        AttachedShaderRenderID = 209,
        AttachedColorMatrix = 211,
        AttachedColorPalette = 213,
        AttachedPaletteHash = 523,
        PaletteRaster = 520,
        AttachedPaletteRaster = 521,
        CountingPoints = 506,
        CountingPointColorMap = 507,
        ArrowDecorations = 508,
        BoxDecorations = 509,
        UserNames = 510,
        UserAffiliations = 511,
        UserColors = 218,
        MeshTransformation = 216,
        AttachedMeshTransformation = 217,
        WhiteboardStrokes = 512,
        ShouldClearWhiteboard = 219,
        AreMenusOpen = 220,
        SupplementalImage = 700,
        AngleMeasurements = 513,
        LengthMeasurements = 514,
        Labels = 527,
        SelectedMesh = 528,
        SurfaceTagOpacities = 515,
        SurfaceGlobalOpacity = 221,
        TransferFunctionColors = 517,
        TransferFunctionOpacity = 518,
        UserEmotions = 222,
        ConfettiBuffer = 223,
        IsRoomOn = 224,
        FurnitureSettingID = 251,
        ChairCount = 252,
        SkyboxID = 225,
        NarrationState = 226,
        NarrationMenuState = 231,
        NarrationMenuTransform = 232,
        InactiveUsers = 227,
        MutedUsers = 228,
        PartyMode = 229,
        RoiLocked = 230,
        RoomBrightness = 235,
        UseAutoBrightness = 236,
        MaskStrokes = 516,
        IndependentMeshTransforms = 519,
        NarrationViewerPosition = 233,
        NarrationViewerLookDirection = 234,
        MVDTransformation = 237,
        MVDAxisIndex = 238,
        MVDSource = 258,
        AreLeftRadialMenusOpen = 239,
        AreRightRadialMenusOpen = 240,
        RightRadialMenuSelection = 260,
        LeftRadialMenuSelection = 261,
        OverlapMasks = 241,
        CutMeshes = 242,
        MeshCutDistance = 243,
        TimepointID = 244,
        AttachedTimepointID = 245,
        IsMoviePlaying = 246,
        IsAttachedMoviePlaying = 247,
        FrameHz = 248,
        AttachedFrameHz = 249,
        MultiTrackingSeries = 524,
        MultiTrackingHash = 250,
        UserAvatarVersions = 253,
        UserAvatarURLs = 525,
        DrawingPoints = 526,
        IsMirrorModeEnabled = 262,
        UserAudioBufferMeans = 254,
        RayCasterTransform = 255,
        IsRayCasterSaved = 256,
        DroneCameraTransform = 257,
        IsShowingMasks = 259,
        SpinData = 263,
        CutplaneAngleOffset = 264,
        HardwareType = 265,
        UseHighestTagOpacity = 266,
        MenuPanelVisibility = 267,
    };

    virtual ~IStateProcessor() = default;

    // Reads the payload from the handle's position, which advances the shared file.
    virtual void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) = 0;
    // True for one value per session, false for a value per user.
    virtual bool IsGlobalState() const = 0;
};

class IStateProcessorGlobal : public IStateProcessor
{
public:
    bool IsGlobalState() const override { return true; }
};

class IStateProcessorUser : public IStateProcessor
{
public:
    bool IsGlobalState() const override { return false; }
};
