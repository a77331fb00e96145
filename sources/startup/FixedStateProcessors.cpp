#include "startup/FixedStateProcessors.h"

#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstring>
#include <vector>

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

constexpr Item kItems[] = {
    {T::ProjectTransformation, Shape::NonZeroMatrix, {{K::F32, 16, 4, 0}, {}}, 1},
    {T::AttachedProjectTransformation, Shape::NonZeroMatrix, {{K::F32, 16, 68, 0}, {}}, 1},
    {T::Cutplanes, Shape::PlaneList, {{K::F32, 4, 136, 16}, {}}, 1},
    User(T::HeadTransform, K::F32, 16, 296, 64),
    {T::HandleTransforms, Shape::UserValue, {{K::F32, 16, 2344, 64}, {K::F32, 16, 4392, 64}}, 2},
    Value(T::ShaderVariant, K::I32, 1, 6440),
    Value(T::AttachedShaderVariant, K::I32, 1, 6468),
    Value(T::ShaderRenderID, K::I32, 1, 6444),
    Value(T::AttachedShaderRenderID, K::I32, 1, 6472),
    Value(T::ColorMatrix, K::I32, 4, 6448),
    Value(T::AttachedColorMatrix, K::I32, 4, 6476),
    Value(T::ColorPalette, K::I32, 1, 6464),
    Value(T::AttachedColorPalette, K::I32, 1, 6492),
    Value(T::CountingPointUniqueID, K::I32, 1, 6496),
    Value(T::ROI, K::F32, 6, 6500),
    Value(T::MeshTransformation, K::F32, 16, 6556),
    Value(T::AttachedMeshTransformation, K::F32, 16, 6620),
    User(T::UserColors, K::U32, 1, 6684, 4),
    Value(T::ShouldClearWhiteboard, K::Bool, 1, 6812),
    // The sender's whole view of the mask: the last sender wins.
    Value(T::AreMenusOpen, K::U32, 1, 6813),
    Value(T::SurfaceGlobalOpacity, K::F32, 1, 6817),
    User(T::UserEmotions, K::Byte, 1, 6821, 1),
    {T::ConfettiBuffer, Shape::UserValue, {{K::F64, 1, 6853, 16}, {K::Bool, 1, 6861, 16}}, 2},
    Value(T::IsRoomOn, K::Bool, 1, 7365),
    Value(T::SkyboxID, K::I32, 1, 7366),
    Value(T::NarrationState, K::Byte, 1, 7370),
    User(T::InactiveUsers, K::Bool, 1, 7371, 1),
    Bit(T::MutedUsers, 7403),
    Value(T::PartyMode, K::F64, 1, 7407),
    Value(T::RoiLocked, K::Bool, 1, 7415),
    Value(T::NarrationMenuState, K::U16, 1, 7416),
    Value(T::NarrationMenuTransform, K::F32, 16, 7418),
    Value(T::NarrationViewerPosition, K::F32, 3, 7482),
    Value(T::NarrationViewerLookDirection, K::F32, 3, 7494),
    Value(T::RoomBrightness, K::F32, 1, 7506),
    Value(T::UseAutoBrightness, K::Bool, 1, 7510),
    Value(T::MVDTransformation, K::F32, 16, 7512),
    Value(T::MVDAxisIndex, K::I32, 4, 7576),
    Bit(T::AreLeftRadialMenusOpen, 7592),
    Bit(T::AreRightRadialMenusOpen, 7596),
    Value(T::OverlapMasks, K::Bool, 1, 7600),
    Value(T::CutMeshes, K::Bool, 1, 7733),
    Value(T::MeshCutDistance, K::F32, 1, 7734),
    Value(T::TimepointID, K::U32, 1, 7738),
    Value(T::AttachedTimepointID, K::U32, 1, 7742),
    Value(T::IsMoviePlaying, K::Bool, 1, 7746),
    Value(T::IsAttachedMoviePlaying, K::Bool, 1, 7747),
    Value(T::FrameHz, K::Byte, 1, 7748),
    Value(T::AttachedFrameHz, K::Byte, 1, 7749),
    Value(T::MultiTrackingHash, K::Byte, 65, 7750),
    Value(T::FurnitureSettingID, K::Byte, 1, 7815),
    Value(T::ChairCount, K::Byte, 1, 7816),
    User(T::UserAvatarVersions, K::Byte, 1, 7817, 1),
    User(T::UserAudioBufferMeans, K::I32, 1, 7850, 4),
    Value(T::RayCasterTransform, K::F32, 16, 7978),
    Value(T::IsRayCasterSaved, K::Bool, 1, 8042),
    Value(T::DroneCameraTransform, K::F32, 16, 8043),
    Value(T::MVDSource, K::Byte, 1, 7511),
    Value(T::IsShowingMasks, K::I32, 1, 7601),
    User(T::RightRadialMenuSelection, K::Byte, 1, 8139, 1),
    User(T::LeftRadialMenuSelection, K::Byte, 1, 8107, 1),
    Value(T::IsMirrorModeEnabled, K::Bool, 1, 7849),
    Value(T::SpinData, K::Bool, 1, 8171),
    User(T::CutplaneAngleOffset, K::F32, 1, 7605, 4),
    User(T::HardwareType, K::Byte, 1, 8172, 1),
    Value(T::UseHighestTagOpacity, K::Bool, 1, 8204),
    Value(T::MenuPanelVisibility, K::U32, 1, 8205),
};

size_t SizeOf(ValueKind kind)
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

// Reads the field's values with the typed readers (which throw on a short read)
// into their little-endian byte form.
void ReadField(const TQ::FileHandle& file, const Field& field, std::vector<char>& bytes)
{
    bytes.resize(SizeOf(field.kind) * field.count);
    char* out = bytes.data();
    for (uint32_t i = 0; i < field.count; ++i)
    {
        switch (field.kind)
        {
        case K::Byte:
        {
            uint8_t v = 0;
            TQSerialisation::ReadByte(file, v);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case K::Bool:
        {
            bool v = false;
            TQSerialisation::ReadBool(file, v);
            *out = v ? 1 : 0;
            break;
        }
        case K::U16:
        {
            uint16_t v = 0;
            TQSerialisation::ReadUInt16(file, v);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case K::I32:
        {
            int32_t v = 0;
            TQSerialisation::ReadInt(file, v);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case K::U32:
        {
            uint32_t v = 0;
            TQSerialisation::ReadUInt(file, v);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case K::F32:
        {
            float v = 0;
            TQSerialisation::ReadFloat(file, v);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case K::F64:
        {
            double v = 0;
            TQSerialisation::ReadDouble(file, v);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        }
        out += SizeOf(field.kind);
    }
}

void Store(StateSync::WorldState* state, size_t offset, const std::vector<char>& bytes)
{
    std::memcpy(state->GetGlobalBytes() + offset, bytes.data(), bytes.size());
}

template <typename Base>
class FixedProcessor : public Base
{
public:
    explicit FixedProcessor(const Item& item) : m_item(item) {}

    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        std::vector<char> bytes;
        switch (m_item.shape)
        {
        case Shape::Value:
            ReadField(file, m_item.fields[0], bytes);
            Store(state, m_item.fields[0].base, bytes);
            return;
        case Shape::NonZeroMatrix:
        {
            ReadField(file, m_item.fields[0], bytes);
            if (HasNonZeroElement(bytes))
                Store(state, m_item.fields[0].base, bytes);
            return;
        }
        case Shape::PlaneList:
        {
            const int32_t count = TQSerialisation::ReadCount(file);
            const Field& plane = m_item.fields[0];
            for (int32_t i = 0; i < count; ++i)
            {
                // Every plane is read so the record is consumed; ten are kept.
                ReadField(file, plane, bytes);
                if (i < 10)
                    Store(state, plane.base + plane.stride * static_cast<uint32_t>(i), bytes);
            }
            return;
        }
        case Shape::UserValue:
        {
            int32_t slot = 0;
            TQSerialisation::ReadInt(file, slot);
            // The payload is read whatever the slot, so the stream stays in step.
            std::vector<char> values[2];
            for (uint32_t f = 0; f < m_item.fieldCount; ++f)
                ReadField(file, m_item.fields[f], values[f]);
            if (static_cast<uint32_t>(slot) > 31)
                return;
            for (uint32_t f = 0; f < m_item.fieldCount; ++f)
                Store(state, m_item.fields[f].base + m_item.fields[f].stride * static_cast<uint32_t>(slot), values[f]);
            return;
        }
        case Shape::UserBit:
        {
            int32_t slot = 0;
            bool on = false;
            TQSerialisation::ReadInt(file, slot);
            TQSerialisation::ReadBool(file, on);
            char* at = state->GetGlobalBytes() + m_item.fields[0].base;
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
    static bool HasNonZeroElement(const std::vector<char>& bytes)
    {
        for (size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float))
        {
            float v = 0;
            std::memcpy(&v, bytes.data() + i, sizeof(v));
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
