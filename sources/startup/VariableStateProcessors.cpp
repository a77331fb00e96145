#include "startup/VariableStateProcessors.h"

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "statesync/GlobalState.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
using T = IStateProcessor::Types;

bool IsUserSlot(int32_t slot)
{
    return slot >= 0 && slot < static_cast<int32_t>(StateSync::kUserSlots);
}

// Reads a byte count of a payload and fails, as a short read would, when the
// stream does not hold that many bytes.
size_t CheckedByteCount(const TQ::FileHandle& file, uint64_t count)
{
    if (count > file.GetRemaining())
        throw std::runtime_error("IO Error. Failed on Read in a state record: " + std::to_string(count) +
                                 " bytes announced, " + std::to_string(file.GetRemaining()) + " left");
    return static_cast<size_t>(count);
}

// The whole value replaces the slot's.
template <typename Base, typename Value>
class ReplacedValueProcessor : public Base
{
public:
    explicit ReplacedValueProcessor(int slot) : m_slot(slot) {}

    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        Value value{};
        TQSerialisation::Deserialise(file, value);
        state->m_dynamicState.SetEntry(m_slot, value);
    }

private:
    int m_slot;
};

// One record appended to the slot's list.
template <typename Record>
class AppendedRecordProcessor : public IStateProcessorGlobal
{
public:
    explicit AppendedRecordProcessor(int slot) : m_slot(slot) {}

    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        Record record{};
        TQSerialisation::Deserialise(file, record);
        std::vector<Record> records;
        state->m_dynamicState.GetEntry(m_slot, records);
        records.push_back(std::move(record));
        state->m_dynamicState.SetEntry(m_slot, records);
    }

private:
    int m_slot;
};

// Replaces one user's element of a list that holds one value per user slot.
template <typename Element>
void SetUserElement(StateSync::WorldState* state, int slot, int32_t user, const Element& element)
{
    std::vector<Element> elements;
    state->m_dynamicState.GetEntry(slot, elements);
    // A block from elsewhere may hold a shorter list.
    if (elements.size() < StateSync::kUserSlots)
        elements.resize(StateSync::kUserSlots);
    elements[static_cast<size_t>(user)] = element;
    state->m_dynamicState.SetEntry(slot, elements);
}

// A user slot and one string per listed dynamic slot.
template <typename Base>
class UserStringsProcessor : public Base
{
public:
    explicit UserStringsProcessor(std::vector<int> slots) : m_slots(std::move(slots)) {}

    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        int32_t user = 0;
        TQSerialisation::ReadInt(file, user);
        std::vector<std::string> values(m_slots.size());
        for (std::string& value : values)
            TQSerialisation::ReadString(file, value);
        if (!IsUserSlot(user))
            return;
        for (size_t i = 0; i < m_slots.size(); ++i)
            SetUserElement(state, m_slots[i], user, values[i]);
    }

private:
    std::vector<int> m_slots;
};

class DrawingPointsProcessor : public IStateProcessorGlobal
{
public:
    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        int32_t user = 0;
        TQSerialisation::ReadInt(file, user);
        StateSync::DrawingNodeRecord node;
        TQSerialisation::Deserialise(file, node);
        if (IsUserSlot(user))
            SetUserElement(state, 27, user, node);
    }
};

class IndependentMeshTransformsProcessor : public IStateProcessorGlobal
{
public:
    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        std::string name;
        glm::mat4 transform(0.0f);
        TQSerialisation::ReadString(file, name);
        TQSerialisation::Deserialise(file, transform);
        std::map<std::string, glm::mat4> transforms;
        state->m_dynamicState.GetEntry(20, transforms);
        // The identity means the mesh follows its project again.
        if (transform == glm::mat4(1.0f))
            transforms.erase(name);
        else
            transforms[name] = transform;
        state->m_dynamicState.SetEntry(20, transforms);
    }
};

class UserAudioBufferProcessor : public IStateProcessorUser
{
public:
    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        int32_t user = 0;
        double time = 0.0;
        // The samples travel as a counted byte string.
        std::string samples;
        TQSerialisation::ReadInt(file, user);
        TQSerialisation::ReadDouble(file, time);
        TQSerialisation::ReadString(file, samples);
        if (!IsUserSlot(user))
            return;

        constexpr size_t kSampleBytes = sizeof(StateSync::UserAudioSlot::samples);
        char* slot = state->GetUserAudioBytes() + static_cast<size_t>(user) * sizeof(StateSync::UserAudioSlot);
        const size_t kept = std::min(samples.size(), kSampleBytes);
        // Samples a short buffer does not carry are silence.
        std::memset(slot, 0, kSampleBytes);
        std::memcpy(slot, samples.data(), kept);
        std::memcpy(slot + offsetof(StateSync::UserAudioSlot, time), &time, sizeof(time));
    }
};

class SupplementalImageProcessor : public IStateProcessorGlobal
{
public:
    void UpdateState(StateSync::WorldState* state, TQ::FileHandle file) override
    {
        std::string name;
        uint64_t byteCount = 0;
        TQSerialisation::ReadString(file, name);
        TQSerialisation::ReadUInt64(file, byteCount);
        std::vector<char> bytes(CheckedByteCount(file, byteCount));
        if (!bytes.empty() && !file.Read(bytes.data(), bytes.size()))
            throw std::runtime_error("IO Error. Failed on Read in a state record: image");

        TQ::FileHandle image(std::make_shared<TQ::MemoryFileAppenable>(), {});
        if (!bytes.empty())
            image.Write(bytes.data(), bytes.size());
        image.Seek(0);
        state->m_supplementalImageName = std::move(name);
        state->m_supplementalImage = image;
    }
};

template <typename Value>
std::unique_ptr<IStateProcessor> Replaced(int slot, bool isGlobal)
{
    if (isGlobal)
        return std::make_unique<ReplacedValueProcessor<IStateProcessorGlobal, Value>>(slot);
    return std::make_unique<ReplacedValueProcessor<IStateProcessorUser, Value>>(slot);
}

std::unique_ptr<IStateProcessor> UserStrings(std::vector<int> slots, bool isGlobal)
{
    if (isGlobal)
        return std::make_unique<UserStringsProcessor<IStateProcessorGlobal>>(std::move(slots));
    return std::make_unique<UserStringsProcessor<IStateProcessorUser>>(std::move(slots));
}
} // namespace

std::unique_ptr<IStateProcessor> CreateVariableStateProcessor(uint32_t id, bool isGlobal)
{
    switch (id)
    {
    case T::UserAudioBuffer:
        return std::make_unique<UserAudioBufferProcessor>();
    case T::OpenedProject:
        return Replaced<std::string>(0, isGlobal);
    case T::AttachedProject:
        return Replaced<std::string>(1, isGlobal);
    case T::ShaderUniforms:
        return Replaced<std::string>(2, isGlobal);
    case T::AttachedShaderUniforms:
        return Replaced<std::string>(3, isGlobal);
    case T::ToolNames:
        return UserStrings({4, 5}, isGlobal);
    case T::UserGeometry:
        return UserStrings({6}, isGlobal);
    case T::CountingPoints:
        return Replaced<std::vector<ProjectIO::ColorPoint>>(7, isGlobal);
    case T::CountingPointColorMap:
        return Replaced<std::map<int32_t, int32_t>>(8, isGlobal);
    case T::ArrowDecorations:
        return Replaced<std::vector<StateSync::ArrowRecord>>(9, isGlobal);
    case T::BoxDecorations:
        return Replaced<std::vector<StateSync::BoxRecord>>(10, isGlobal);
    case T::UserNames:
        return UserStrings({11}, isGlobal);
    case T::UserAffiliations:
        return UserStrings({12}, isGlobal);
    case T::WhiteboardStrokes:
        return std::make_unique<AppendedRecordProcessor<StateSync::WhiteboardStroke>>(13);
    case T::AngleMeasurements:
        return Replaced<std::vector<MeasuringToolManager::AngleAnchor>>(14, isGlobal);
    case T::LengthMeasurements:
        return Replaced<std::vector<MeasuringToolManager::Measurement>>(15, isGlobal);
    case T::SurfaceTagOpacities:
        return Replaced<std::map<std::string, float>>(16, isGlobal);
    case T::MaskStrokes:
        return std::make_unique<AppendedRecordProcessor<StateSync::MaskStroke>>(17);
    case T::TransferFunctionColors:
        return Replaced<std::vector<std::pair<float, glm::vec3>>>(18, isGlobal);
    case T::TransferFunctionOpacity:
        return Replaced<std::vector<std::pair<float, float>>>(19, isGlobal);
    case T::IndependentMeshTransforms:
        return std::make_unique<IndependentMeshTransformsProcessor>();
    case T::PaletteRaster:
        return Replaced<Raster>(22, isGlobal);
    case T::AttachedPaletteRaster:
        return Replaced<Raster>(23, isGlobal);
    case T::PaletteHash:
        return Replaced<std::string>(21, isGlobal);
    case T::AttachedPaletteHash:
        return Replaced<std::string>(24, isGlobal);
    case T::MultiTrackingSeries:
        return Replaced<OnionTrackingManager::MultiTrackingPoints>(25, isGlobal);
    case T::UserAvatarURLs:
        return UserStrings({26}, isGlobal);
    case T::DrawingPoints:
        return std::make_unique<DrawingPointsProcessor>();
    case T::Labels:
        return Replaced<std::vector<StateSync::PlacedLabel>>(28, isGlobal);
    case T::SelectedMesh:
        return Replaced<std::string>(29, isGlobal);
    case T::SupplementalImage:
        return std::make_unique<SupplementalImageProcessor>();
    default:
        return nullptr;
    }
}
