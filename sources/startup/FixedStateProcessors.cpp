#include "startup/FixedStateProcessors.h"

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

namespace FixedStateItems
{
namespace
{
using K = ValueKind;
using T = IStateProcessor::Types;

// Shorthands for the table below.
constexpr Item Value(uint32_t id, ValueKind kind, uint32_t count, uint32_t offset)
{
    return {id, Shape::Value, {{kind, count, offset, 0}, {}}, 1};
}
constexpr Item User(uint32_t id, ValueKind kind, uint32_t count, uint32_t base, uint32_t stride)
{
    return {id, Shape::UserValue, {{kind, count, base, stride}, {}}, 1};
}
constexpr Item Bit(uint32_t id, uint32_t offset)
{
    return {id, Shape::UserBit, {{K::U32, 1, offset, 0}, {}}, 1};
}

using GS = StateSync::GlobalState;

// The offsets and strides come from the fixed record itself, so the two cannot
// disagree; a per-user stride is the size of one user's element.
constexpr Item kItems[] = {
    {T::ProjectTransformation, Shape::NonZeroMatrix, {{K::F32, 16, offsetof(GS, projectTransformation), 0}, {}}, 1},
    {T::AttachedProjectTransformation, Shape::NonZeroMatrix,
     {{K::F32, 16, offsetof(GS, attachedProjectTransformation), 0}, {}}, 1},
    {T::Cutplanes, Shape::PlaneList, {{K::F32, 4, offsetof(GS, cutplanes), sizeof(GS::cutplanes[0])}, {}}, 1},
    User(T::HeadTransform, K::F32, 16, offsetof(GS, headTransforms), sizeof(GS::headTransforms[0])),
    {T::HandleTransforms,
     Shape::UserValue,
     {{K::F32, 16, offsetof(GS, firstHandTransforms), sizeof(GS::firstHandTransforms[0])},
      {K::F32, 16, offsetof(GS, secondHandTransforms), sizeof(GS::secondHandTransforms[0])}},
     2},
    Value(T::ShaderVariant, K::I32, 1, offsetof(GS, shaderVariant)),
    Value(T::AttachedShaderVariant, K::I32, 1, offsetof(GS, attachedShaderVariant)),
    Value(T::ShaderRenderID, K::I32, 1, offsetof(GS, shaderRenderID)),
    Value(T::AttachedShaderRenderID, K::I32, 1, offsetof(GS, attachedShaderRenderID)),
    Value(T::ColorMatrix, K::I32, 4, offsetof(GS, colorMatrix)),
    Value(T::AttachedColorMatrix, K::I32, 4, offsetof(GS, attachedColorMatrix)),
    Value(T::ColorPalette, K::I32, 1, offsetof(GS, colorPalette)),
    Value(T::AttachedColorPalette, K::I32, 1, offsetof(GS, attachedColorPalette)),
    Value(T::CountingPointUniqueID, K::I32, 1, offsetof(GS, countingPointUniqueID)),
    Value(T::ROI, K::F32, 6, offsetof(GS, roi)),
    Value(T::MeshTransformation, K::F32, 16, offsetof(GS, meshTransformation)),
    Value(T::AttachedMeshTransformation, K::F32, 16, offsetof(GS, attachedMeshTransformation)),
    User(T::UserColors, K::U32, 1, offsetof(GS, userColors), sizeof(GS::userColors[0])),
    Value(T::ShouldClearWhiteboard, K::Bool, 1, offsetof(GS, shouldClearWhiteboard)),
    // The sender's whole view of the mask: the last sender wins.
    Value(T::AreMenusOpen, K::U32, 1, offsetof(GS, menusOpen)),
    Value(T::SurfaceGlobalOpacity, K::F32, 1, offsetof(GS, surfaceGlobalOpacity)),
    User(T::UserEmotions, K::Byte, 1, offsetof(GS, userEmotions), sizeof(GS::userEmotions[0])),
    {T::ConfettiBuffer,
     Shape::UserValue,
     {{K::F64, 1, offsetof(GS, confetti) + offsetof(StateSync::ConfettiSlot, time), sizeof(GS::confetti[0])},
      {K::Bool, 1, offsetof(GS, confetti) + offsetof(StateSync::ConfettiSlot, secondHand), sizeof(GS::confetti[0])}},
     2},
    Value(T::IsRoomOn, K::Bool, 1, offsetof(GS, isRoomOn)),
    Value(T::SkyboxID, K::I32, 1, offsetof(GS, skyboxID)),
    Value(T::NarrationState, K::Byte, 1, offsetof(GS, narrationState)),
    User(T::InactiveUsers, K::Bool, 1, offsetof(GS, inactiveUsers), sizeof(GS::inactiveUsers[0])),
    Bit(T::MutedUsers, offsetof(GS, mutedUsers)),
    Value(T::PartyMode, K::F64, 1, offsetof(GS, partyMode)),
    Value(T::RoiLocked, K::Bool, 1, offsetof(GS, roiLocked)),
    Value(T::NarrationMenuState, K::U16, 1, offsetof(GS, narrationMenuState)),
    Value(T::NarrationMenuTransform, K::F32, 16, offsetof(GS, narrationMenuTransform)),
    Value(T::NarrationViewerPosition, K::F32, 3, offsetof(GS, narrationViewerPosition)),
    Value(T::NarrationViewerLookDirection, K::F32, 3, offsetof(GS, narrationViewerLookDirection)),
    Value(T::RoomBrightness, K::F32, 1, offsetof(GS, roomBrightness)),
    Value(T::UseAutoBrightness, K::Bool, 1, offsetof(GS, useAutoBrightness)),
    Value(T::MVDTransformation, K::F32, 16, offsetof(GS, mvdTransformation)),
    Value(T::MVDAxisIndex, K::I32, 4, offsetof(GS, mvdAxisIndex)),
    Bit(T::AreLeftRadialMenusOpen, offsetof(GS, leftRadialMenusOpen)),
    Bit(T::AreRightRadialMenusOpen, offsetof(GS, rightRadialMenusOpen)),
    Value(T::OverlapMasks, K::Bool, 1, offsetof(GS, overlapMasks)),
    Value(T::CutMeshes, K::Bool, 1, offsetof(GS, cutMeshes)),
    Value(T::MeshCutDistance, K::F32, 1, offsetof(GS, meshCutDistance)),
    Value(T::TimepointID, K::U32, 1, offsetof(GS, timepointID)),
    Value(T::AttachedTimepointID, K::U32, 1, offsetof(GS, attachedTimepointID)),
    Value(T::IsMoviePlaying, K::Bool, 1, offsetof(GS, isMoviePlaying)),
    Value(T::IsAttachedMoviePlaying, K::Bool, 1, offsetof(GS, isAttachedMoviePlaying)),
    Value(T::FrameHz, K::Byte, 1, offsetof(GS, frameHz)),
    Value(T::AttachedFrameHz, K::Byte, 1, offsetof(GS, attachedFrameHz)),
    Value(T::MultiTrackingHash, K::Byte, 65, offsetof(GS, multiTrackingHash)),
    Value(T::FurnitureSettingID, K::Byte, 1, offsetof(GS, furnitureSettingID)),
    Value(T::ChairCount, K::Byte, 1, offsetof(GS, chairCount)),
    User(T::UserAvatarVersions, K::Byte, 1, offsetof(GS, userAvatarVersions), sizeof(GS::userAvatarVersions[0])),
    User(T::UserAudioBufferMeans, K::I32, 1, offsetof(GS, userAudioMeans), sizeof(GS::userAudioMeans[0])),
    Value(T::RayCasterTransform, K::F32, 16, offsetof(GS, rayCasterTransform)),
    Value(T::IsRayCasterSaved, K::Bool, 1, offsetof(GS, isRayCasterSaved)),
    Value(T::DroneCameraTransform, K::F32, 16, offsetof(GS, droneCameraTransform)),
    Value(T::MVDSource, K::Byte, 1, offsetof(GS, mvdSource)),
    Value(T::IsShowingMasks, K::I32, 1, offsetof(GS, maskDisplayFlags)),
    User(T::RightRadialMenuSelection, K::Byte, 1, offsetof(GS, rightRadialMenuSelection),
         sizeof(GS::rightRadialMenuSelection[0])),
    User(T::LeftRadialMenuSelection, K::Byte, 1, offsetof(GS, leftRadialMenuSelection),
         sizeof(GS::leftRadialMenuSelection[0])),
    Value(T::IsMirrorModeEnabled, K::Bool, 1, offsetof(GS, isMirrorModeEnabled)),
    Value(T::SpinData, K::Bool, 1, offsetof(GS, spinOn)),
    User(T::CutplaneAngleOffset, K::F32, 1, offsetof(GS, cutplaneAngleOffsets), sizeof(GS::cutplaneAngleOffsets[0])),
    User(T::HardwareType, K::Byte, 1, offsetof(GS, hardwareType), sizeof(GS::hardwareType[0])),
    Value(T::UseHighestTagOpacity, K::Bool, 1, offsetof(GS, useHighestTagOpacity)),
    Value(T::MenuPanelVisibility, K::U32, 1, offsetof(GS, menuPanelVisibility)),
};

constexpr size_t SizeOf(ValueKind kind)
{
    switch (kind)
    {
    case K::Byte:
    case K::Bool:
        return 1;
    case K::U16:
        return 2;
    case K::I32:
    case K::U32:
    case K::F32:
        return 4;
    case K::F64:
        return 8;
    }
    return 0;
}

constexpr size_t BytesOf(const Field& field)
{
    return SizeOf(field.kind) * field.count;
}

// The most bytes one read takes: all fields of a record, or one plane of a list.
constexpr size_t kMaxPayloadBytes = [] {
    size_t most = 0;
    for (const Item& item : kItems)
    {
        size_t bytes = 0;
        for (uint32_t f = 0; f < item.fieldCount; ++f)
            bytes += BytesOf(item.fields[f]);
        most = bytes > most ? bytes : most;
    }
    return most;
}();

using Payload = std::array<char, kMaxPayloadBytes>;

// Reads the values of fields that follow each other in the record, in their
// little-endian byte form, with one read; a bool becomes 0 or 1. Throws
// std::runtime_error when the record ends first.
void ReadFields(const TQ::FileHandle& file, const Field* fields, uint32_t fieldCount, Payload& payload)
{
    size_t size = 0;
    for (uint32_t f = 0; f < fieldCount; ++f)
        size += BytesOf(fields[f]);
    if (size > file.GetRemaining() || !file.Read(payload.data(), size))
        throw std::runtime_error("IO Error. Failed on Read in a state record: " + std::to_string(size) +
                                 " bytes of fixed values announced, " + std::to_string(file.GetRemaining()) +
                                 " left");
    char* at = payload.data();
    for (uint32_t f = 0; f < fieldCount; ++f)
    {
        if (fields[f].kind == K::Bool)
        {
            for (uint32_t i = 0; i < fields[f].count; ++i)
                at[i] = at[i] != 0 ? 1 : 0;
        }
        at += BytesOf(fields[f]);
    }
}

void Store(StateSync::WorldState* state, size_t offset, const char* bytes, size_t size)
{
    std::memcpy(state->GetGlobalBytes() + offset, bytes, size);
}

template <typename Base>
class FixedProcessor : public Base
{
public:
    explicit FixedProcessor(const Item& item) : m_item(item) {}

    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        Payload payload;
        const Field& first = m_item.fields[0];
        switch (m_item.shape)
        {
        case Shape::Value:
            ReadFields(file, &first, 1, payload);
            Store(state, first.base, payload.data(), BytesOf(first));
            return;
        case Shape::NonZeroMatrix:
        {
            ReadFields(file, &first, 1, payload);
            if (HasNonZeroElement(payload.data(), BytesOf(first)))
                Store(state, first.base, payload.data(), BytesOf(first));
            return;
        }
        case Shape::PlaneList:
        {
            const int32_t count = TQSerialisation::ReadCount(file);
            for (int32_t i = 0; i < count; ++i)
            {
                // Every plane is read so the record is consumed; ten are kept.
                ReadFields(file, &first, 1, payload);
                if (i < 10)
                    Store(state, first.base + first.stride * static_cast<uint32_t>(i), payload.data(), BytesOf(first));
            }
            return;
        }
        case Shape::UserValue:
        {
            int32_t slot = 0;
            TQSerialisation::ReadInt(file, slot);
            // The payload is read whatever the slot, so the stream stays in step.
            ReadFields(file, m_item.fields, m_item.fieldCount, payload);
            if (static_cast<uint32_t>(slot) > 31)
                return;
            const char* at = payload.data();
            for (uint32_t f = 0; f < m_item.fieldCount; ++f)
            {
                const Field& field = m_item.fields[f];
                Store(state, field.base + field.stride * static_cast<uint32_t>(slot), at, BytesOf(field));
                at += BytesOf(field);
            }
            return;
        }
        case Shape::UserBit:
        {
            int32_t slot = 0;
            bool on = false;
            TQSerialisation::ReadInt(file, slot);
            TQSerialisation::ReadBool(file, on);
            char* at = state->GetGlobalBytes() + first.base;
            uint32_t mask = 0;
            std::memcpy(&mask, at, sizeof(mask));
            const uint32_t bit = 1u << (static_cast<uint32_t>(slot) & 31u);
            mask = on ? (mask | bit) : (mask & ~bit);
            std::memcpy(at, &mask, sizeof(mask));
            return;
        }
        }
    }

private:
    static bool HasNonZeroElement(const char* bytes, size_t size)
    {
        for (size_t i = 0; i + sizeof(float) <= size; i += sizeof(float))
        {
            float v = 0;
            std::memcpy(&v, bytes + i, sizeof(v));
            if (v != 0.0f)
                return true;
        }
        return false;
    }

    const Item& m_item;
};
} // namespace

const Item* Find(uint32_t id)
{
    for (const Item& item : kItems)
    {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

std::unique_ptr<IStateProcessor> Create(const Item& item, bool isGlobal)
{
    if (isGlobal)
        return std::make_unique<FixedProcessor<IStateProcessorGlobal>>(item);
    return std::make_unique<FixedProcessor<IStateProcessorUser>>(item);
}
} // namespace FixedStateItems
