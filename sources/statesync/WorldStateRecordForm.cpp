#include "statesync/GlobalState.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace TQSerialisation
{
namespace
{
using StateSync::GlobalState;

enum class Encoding : uint8_t
{
    UInt32,
    Int32,
    UInt16,
    Float,
    Double,
    Bool,
    Byte,
    // The characters of the multi-tracking hash, which report errors as characters.
    Character,
    // Per user: a double and a bool of a 16-byte slot; the 7 unused bytes are not stored.
    Confetti,
};

// One run of values of the versioned record: present when the record version is
// at least firstVersion (0: always). Reader and writer walk the same rows.
struct Row
{
    int32_t firstVersion;
    size_t offset;
    Encoding encoding;
    size_t count;
};

#define ZV_AT(field) offsetof(GlobalState, field)

// Each record version only appends, so a row's place in the stream never moves.
// The use-highest-tag-opacity byte has no row.
constexpr Row kRows[] = {
    {0, ZV_AT(serverTick), Encoding::UInt32, 1},
    {0, ZV_AT(clientCount), Encoding::UInt32, 1},
    {0, ZV_AT(projectTransformation), Encoding::Float, 16},
    {0, ZV_AT(attachedProjectTransformation), Encoding::Float, 16},
    {0, ZV_AT(cutplanes), Encoding::Float, 40},
    {0, ZV_AT(headTransforms), Encoding::Float, 32 * 16},
    {0, ZV_AT(firstHandTransforms), Encoding::Float, 32 * 16},
    {0, ZV_AT(secondHandTransforms), Encoding::Float, 32 * 16},
    // Shader variant through counting-point id: fifteen i32 in a row.
    {0, ZV_AT(shaderVariant), Encoding::Int32, 15},
    {0, ZV_AT(roi), Encoding::Float, 6},
    {0, ZV_AT(spinRotationCount), Encoding::Int32, 1},
    // Spin direction, then spin point.
    {0, ZV_AT(spinRotationDirection), Encoding::Float, 6},
    {0, ZV_AT(recordVersion), Encoding::Int32, 1},
    {2, ZV_AT(meshTransformation), Encoding::Float, 16},
    {2, ZV_AT(attachedMeshTransformation), Encoding::Float, 16},
    {3, ZV_AT(userColors), Encoding::Int32, 32},
    {4, ZV_AT(shouldClearWhiteboard), Encoding::Bool, 1},
    {4, ZV_AT(menusOpen), Encoding::UInt32, 1},
    {5, ZV_AT(surfaceGlobalOpacity), Encoding::Float, 1},
    {6, ZV_AT(userEmotions), Encoding::Byte, 32},
    {7, ZV_AT(confetti), Encoding::Confetti, 32},
    {8, ZV_AT(isRoomOn), Encoding::Bool, 1},
    {8, ZV_AT(skyboxID), Encoding::Int32, 1},
    {9, ZV_AT(narrationState), Encoding::Byte, 1},
    {9, ZV_AT(inactiveUsers), Encoding::Bool, 32},
    {10, ZV_AT(mutedUsers), Encoding::UInt32, 1},
    {10, ZV_AT(partyMode), Encoding::Double, 1},
    {11, ZV_AT(roiLocked), Encoding::Bool, 1},
    {11, ZV_AT(narrationMenuState), Encoding::UInt16, 1},
    {11, ZV_AT(narrationMenuTransform), Encoding::Float, 16},
    // Viewer position, then look direction.
    {12, ZV_AT(narrationViewerPosition), Encoding::Float, 6},
    {13, ZV_AT(roomBrightness), Encoding::Float, 1},
    {13, ZV_AT(useAutoBrightness), Encoding::Bool, 1},
    {14, ZV_AT(mvdTransformation), Encoding::Float, 16},
    {14, ZV_AT(mvdAxisIndex), Encoding::Int32, 4},
    {15, ZV_AT(leftRadialMenusOpen), Encoding::UInt32, 1},
    {15, ZV_AT(rightRadialMenusOpen), Encoding::UInt32, 1},
    {15, ZV_AT(overlapMasks), Encoding::Bool, 1},
    {16, ZV_AT(cutMeshes), Encoding::Bool, 1},
    {16, ZV_AT(meshCutDistance), Encoding::Float, 1},
    {17, ZV_AT(timepointID), Encoding::UInt32, 1},
    {17, ZV_AT(attachedTimepointID), Encoding::UInt32, 1},
    {17, ZV_AT(isMoviePlaying), Encoding::Bool, 1},
    {17, ZV_AT(isAttachedMoviePlaying), Encoding::Bool, 1},
    {17, ZV_AT(frameHz), Encoding::Byte, 1},
    {17, ZV_AT(attachedFrameHz), Encoding::Byte, 1},
    {18, ZV_AT(multiTrackingHash), Encoding::Character, 65},
    {19, ZV_AT(furnitureSettingID), Encoding::Byte, 1},
    {20, ZV_AT(chairCount), Encoding::Byte, 1},
    {21, ZV_AT(userAvatarVersions), Encoding::Byte, 32},
    {22, ZV_AT(isMirrorModeEnabled), Encoding::Bool, 1},
    {23, ZV_AT(userAudioMeans), Encoding::Int32, 32},
    {24, ZV_AT(rayCasterTransform), Encoding::Float, 16},
    {24, ZV_AT(isRayCasterSaved), Encoding::Bool, 1},
    {25, ZV_AT(droneCameraTransform), Encoding::Float, 16},
    {26, ZV_AT(mvdSource), Encoding::Byte, 1},
    {27, ZV_AT(leftRadialMenuSelection), Encoding::Byte, 32},
    {27, ZV_AT(rightRadialMenuSelection), Encoding::Byte, 32},
    {27, ZV_AT(maskDisplayFlags), Encoding::Int32, 1},
    {27, ZV_AT(spinOn), Encoding::Bool, 1},
    {28, ZV_AT(cutplaneAngleOffsets), Encoding::Float, 32},
    {28, ZV_AT(hardwareType), Encoding::Byte, 32},
    {29, ZV_AT(menuPanelVisibility), Encoding::UInt32, 1},
};

#undef ZV_AT

// The packed record is only ever touched through byte copies.
template <typename T>
T Get(const char* record, size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

template <typename T>
void Put(char* record, size_t offset, const T& value)
{
    std::memcpy(record + offset, &value, sizeof(T));
}

bool IsPresent(const Row& row, const char* record)
{
    return row.firstVersion <= 1 || Get<int32_t>(record, offsetof(GlobalState, recordVersion)) >= row.firstVersion;
}

// One value at its record offset, in either direction.
template <typename T>
void TransferAt(Stream& stream, char* record, size_t offset)
{
    T value = Get<T>(record, offset);
    Transfer(stream, value);
    if (stream.IsReading())
        Put(record, offset, value);
}

// Bools travel as 0 or 1 whatever byte the record holds.
void TransferBoolAt(Stream& stream, char* record, size_t offset)
{
    bool value = Get<uint8_t>(record, offset) != 0;
    Transfer(stream, value);
    if (stream.IsReading())
        Put<uint8_t>(record, offset, value ? 1 : 0);
}

void TransferRow(Stream& stream, const Row& row, char* record)
{
    for (size_t i = 0; i < row.count; ++i)
    {
        switch (row.encoding)
        {
        case Encoding::UInt32: TransferAt<uint32_t>(stream, record, row.offset + 4 * i); break;
        case Encoding::Int32: TransferAt<int32_t>(stream, record, row.offset + 4 * i); break;
        case Encoding::UInt16: TransferAt<uint16_t>(stream, record, row.offset + 2 * i); break;
        case Encoding::Float: TransferAt<float>(stream, record, row.offset + 4 * i); break;
        case Encoding::Double: TransferAt<double>(stream, record, row.offset + 8 * i); break;
        case Encoding::Bool: TransferBoolAt(stream, record, row.offset + i); break;
        case Encoding::Byte: TransferAt<uint8_t>(stream, record, row.offset + i); break;
        case Encoding::Character: TransferAt<char>(stream, record, row.offset + i); break;
        case Encoding::Confetti:
        {
            const size_t slot = row.offset + sizeof(StateSync::ConfettiSlot) * i;
            TransferAt<double>(stream, record, slot + offsetof(StateSync::ConfettiSlot, time));
            TransferBoolAt(stream, record, slot + offsetof(StateSync::ConfettiSlot, secondHand));
            break;
        }
        }
    }
}

// The version row comes before every versioned row, so on reading the rows behind
// it are gated by the version just read.
void TransferRecord(Stream& stream, char* record)
{
    for (const Row& row : kRows)
        if (IsPresent(row, record))
            TransferRow(stream, row, record);
}
} // namespace

void WriteWorldStateRecord(TQ::FileHandle file, const char* record)
{
    // Writing only reads the record.
    Writer writer(std::move(file));
    TransferRecord(writer, const_cast<char*>(record));
}

void ReadWorldStateRecord(TQ::FileHandle file, char* record)
{
    Reader reader(std::move(file));
    TransferRecord(reader, record);
}
} // namespace TQSerialisation
