#include "multiplayer/MultiplayerClient.h"

#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "multiplayer/SenderRows.h"
#include "network/PacketBody.h"
#include "network/PacketManager.h"
#include "network/TCPMessages.h"
#include "network/TCPPacketManager.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/XorScramble.h"
#include "tqframework/tqassert.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace
{
using T = IStateProcessor::Types;

// A record the small path can take: what is left of a fresh datagram.
constexpr size_t kMaxSmallRecord = Network::kMaxPacketSize - Network::kPacketHeaderSize;

const MultiplayerSenders::Row& RowOf(uint32_t id)
{
    const MultiplayerSenders::Row* row = MultiplayerSenders::Find(id);
    ZVASSERT(row != nullptr, "No sender row for state id %u", id);
    if (!row)
        std::abort();
    return *row;
}

TQ::FileHandle NewMemoryFile()
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
}

std::vector<char> BytesOf(TQ::FileHandle& file)
{
    const size_t size = file.Tell();
    const char* data = file.GetPointerConst();
    return std::vector<char>(data, data + size);
}

template <typename Value>
MultiplayerClient::PayloadWriter Serialised(const Value& value)
{
    return [&value](TQ::FileHandle& file) { TQSerialisation::Serialise(file, value); };
}

MultiplayerClient::PayloadWriter Matrix(const glm::mat4& matrix)
{
    return Serialised(matrix);
}
} // namespace

bool MultiplayerClient::IsBuildingState() const
{
    return m_state == Initialised || m_state == Connected || m_state == Recording;
}

bool MultiplayerClient::IsGuarded(const MultiplayerSenders::Row& row) const
{
    switch (row.guard)
    {
    case MultiplayerSenders::Guard::Global:
        return m_isNarrationPlaying;
    case MultiplayerSenders::Guard::User:
        return m_isNarrationPlaying && m_state != Connected && m_state != Paused;
    case MultiplayerSenders::Guard::None:
        return false;
    }
    return false;
}

int32_t MultiplayerClient::RecordSlot(const MultiplayerSenders::Row& /*row*/) const
{
    return m_userId;
}

int32_t MultiplayerClient::LocalSlot(const MultiplayerSenders::Row& row) const
{
    if (row.local == MultiplayerSenders::Local::WritesAtUserSlot && m_userId >= 0)
        return m_userId;
    return 0;
}

std::vector<char> MultiplayerClient::BuildRecord(const MultiplayerSenders::Row& row, int32_t slot,
                                                 const PayloadWriter& write) const
{
    TQ::FileHandle file = NewMemoryFile();
    TQSerialisation::WriteUInt(file, row.id);
    if (row.hasSlot)
        TQSerialisation::WriteInt(file, slot);
    write(file);
    return BytesOf(file);
}

void MultiplayerClient::AppendRecord(const MultiplayerSenders::Row& row, const std::vector<char>& record)
{
    if (row.path == MultiplayerSenders::Path::Small && record.size() <= kMaxSmallRecord)
    {
        CheckUpdatePacketSize(record.size());
        if (!m_pendingPacket.Write(record.data(), record.size()))
            throw std::runtime_error("IO Error. Failed on Write of a state record into its datagram");
        return;
    }
    // Too long for one datagram, or large by nature: the record goes first in a
    // fresh datagram and is split from there.
    CheckUpdatePacketSize(Network::kMaxPacketSize + 1);
    TQ::FileHandle image = NewMemoryFile();
    image.Write(record.data(), record.size());
    WritePendingPacketFragments(image, true);
}

void MultiplayerClient::WriteLocally(const std::vector<char>& record)
{
    if (!m_worldState || record.size() < sizeof(uint32_t))
        return;
    uint32_t id = 0;
    std::memcpy(&id, record.data(), sizeof(id));
    IStateProcessor* processor = StateProcessorRegister::FindProcessor(id);
    if (!processor)
        return;
    TQ::FileHandle file = NewMemoryFile();
    file.Write(record.data(), record.size());
    file.Seek(sizeof(uint32_t));
    // A local write is this frame's own change, not news from the session: the
    // changed flag stays as it is.
    processor->UpdateState(m_worldState, file);
}

void MultiplayerClient::SendRecord(const MultiplayerSenders::Row& row, const PayloadWriter& write, int32_t recordSlot)
{
    if (IsGuarded(row))
        return;
    try
    {
        if (IsBuildingState())
            AppendRecord(row, BuildRecord(row, recordSlot, write));
        else if (row.local != MultiplayerSenders::Local::Nothing)
            WriteLocally(BuildRecord(row, LocalSlot(row), write));
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "C: The record %u could not be written: %s", row.id, error.what());
        ZVLOG_LOCATION();
        m_pendingPacket = {};
    }
}

void MultiplayerClient::SendRecord(uint32_t id, const PayloadWriter& write)
{
    const MultiplayerSenders::Row& row = RowOf(id);
    SendRecord(row, write, RecordSlot(row));
}

void MultiplayerClient::ClearUserStrings(std::initializer_list<int> slots)
{
    if (!m_worldState)
        return;
    const std::vector<std::string> empty(StateSync::kUserSlots);
    for (int slot : slots)
        m_worldState->m_dynamicState.SetEntry(slot, empty);
}

// The plain rows: one value, one record.

void MultiplayerClient::UpdateAngleMeasurements(const std::vector<MeasurementAngle>& angles)
{
    SendRecord(T::AngleMeasurements, Serialised(angles));
}

void MultiplayerClient::UpdateAreLeftRadialMenusOpen(bool open)
{
    SendRecord(T::AreLeftRadialMenusOpen, Serialised(open));
}

void MultiplayerClient::UpdateAreRightRadialMenusOpen(bool open)
{
    SendRecord(T::AreRightRadialMenusOpen, Serialised(open));
}

void MultiplayerClient::UpdateAreMenusOpen(uint32_t mask, bool open)
{
    const uint32_t bit = 1u << (static_cast<uint32_t>(m_userId) & 31u);
    const uint32_t value = open ? (mask | bit) : (mask & ~bit);
    SendRecord(T::AreMenusOpen, Serialised(value));
}

void MultiplayerClient::UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& arrows)
{
    SendRecord(T::ArrowDecorations, Serialised(arrows));
}

void MultiplayerClient::UpdateAttachedColorMatrix(const glm::ivec4& matrix)
{
    SendRecord(T::AttachedColorMatrix, Serialised(matrix));
}

void MultiplayerClient::UpdateAttachedColorPalette(int32_t palette)
{
    SendRecord(T::AttachedColorPalette, Serialised(palette));
}

void MultiplayerClient::UpdateAttachedFrameHz(uint8_t index)
{
    SendRecord(T::AttachedFrameHz, Serialised(index));
}

void MultiplayerClient::UpdateAttachedMeshTransform(const glm::mat4& transform)
{
    SendRecord(T::AttachedMeshTransformation, Matrix(transform));
}

void MultiplayerClient::UpdateAttachedProjectTransform(const glm::mat4& transform)
{
    SendRecord(T::AttachedProjectTransformation, Matrix(transform));
}

void MultiplayerClient::UpdateAttachedRasterPalette(const Raster& palette)
{
    SendRecord(T::AttachedPaletteRaster, Serialised(palette));
}

void MultiplayerClient::UpdateAttachedShaderRenderID(int32_t id)
{
    SendRecord(T::AttachedShaderRenderID, Serialised(id));
}

void MultiplayerClient::UpdateAttachedShaderUniforms(const std::string& uniforms)
{
    SendRecord(T::AttachedShaderUniforms, Serialised(uniforms));
}

void MultiplayerClient::UpdateAttachedShaderVariant(int32_t variant)
{
    SendRecord(T::AttachedShaderVariant, Serialised(variant));
}

void MultiplayerClient::UpdateAttachedTimepointID(uint32_t id)
{
    SendRecord(T::AttachedTimepointID, Serialised(id));
}

void MultiplayerClient::UpdateAutoBrightness(bool on)
{
    SendRecord(T::UseAutoBrightness, Serialised(on));
}

void MultiplayerClient::UpdateAvatarEmotion(uint8_t emotion)
{
    SendRecord(T::UserEmotions, Serialised(emotion));
}

void MultiplayerClient::UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& boxes)
{
    SendRecord(T::BoxDecorations, Serialised(boxes));
}

void MultiplayerClient::UpdateChairCount(uint8_t count)
{
    SendRecord(T::ChairCount, Serialised(count));
}

void MultiplayerClient::UpdateColorMatrix(const glm::ivec4& matrix)
{
    SendRecord(T::ColorMatrix, Serialised(matrix));
}

void MultiplayerClient::UpdateColorPalette(int32_t palette)
{
    SendRecord(T::ColorPalette, Serialised(palette));
}

void MultiplayerClient::UpdateConferenceTableID(uint8_t id)
{
    SendRecord(T::FurnitureSettingID, Serialised(id));
}

void MultiplayerClient::UpdateConfetti(const std::pair<double, bool>& confetti)
{
    SendRecord(T::ConfettiBuffer, Serialised(confetti));
}

void MultiplayerClient::UpdateCountingPointColorMap(const std::map<int32_t, int32_t>& counts)
{
    SendRecord(T::CountingPointColorMap, Serialised(counts));
}

void MultiplayerClient::UpdateCountingPointUniqueID(int32_t id)
{
    SendRecord(T::CountingPointUniqueID, Serialised(id));
}

void MultiplayerClient::UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& points)
{
    SendRecord(T::CountingPoints, Serialised(points));
}

void MultiplayerClient::UpdateCutMeshes(bool cut)
{
    SendRecord(T::CutMeshes, Serialised(cut));
}

void MultiplayerClient::UpdateCutplaneAngleOffset(float offset)
{
    SendRecord(T::CutplaneAngleOffset, Serialised(offset));
}

void MultiplayerClient::UpdateDrawingPoints(const StateSync::DrawingNodeRecord& node)
{
    SendRecord(T::DrawingPoints, Serialised(node));
}

void MultiplayerClient::UpdateDroneCameraTransform(const glm::mat4& transform)
{
    SendRecord(T::DroneCameraTransform, Matrix(transform));
}

void MultiplayerClient::UpdateFrameHz(uint8_t index)
{
    SendRecord(T::FrameHz, Serialised(index));
}

void MultiplayerClient::UpdateHandleTransforms(const glm::mat4& first, const glm::mat4& second)
{
    SendRecord(T::HandleTransforms, [&](TQ::FileHandle& file) {
        TQSerialisation::Serialise(file, first);
        TQSerialisation::Serialise(file, second);
    });
}

void MultiplayerClient::UpdateHardwareType(uint8_t type)
{
    SendRecord(T::HardwareType, Serialised(type));
}

void MultiplayerClient::UpdateHeadTransform(const glm::mat4& head)
{
    SendRecord(T::HeadTransform, Matrix(head));
}

void MultiplayerClient::UpdateIsAttachedMoviePlaying(bool playing)
{
    SendRecord(T::IsAttachedMoviePlaying, Serialised(playing));
}

void MultiplayerClient::UpdateIsMirrorModeEnabled(bool enabled)
{
    SendRecord(T::IsMirrorModeEnabled, Serialised(enabled));
}

void MultiplayerClient::UpdateIsMoviePlaying(bool playing)
{
    SendRecord(T::IsMoviePlaying, Serialised(playing));
}

void MultiplayerClient::UpdateIsMuted()
{
    // Without a slot there is no bit of the mask to set.
    if (m_userId < 0)
        return;
    SendRecord(T::MutedUsers, Serialised(m_isMuted));
}

void MultiplayerClient::UpdateIsRayCasterSaved(bool saved)
{
    SendRecord(T::IsRayCasterSaved, Serialised(saved));
}

void MultiplayerClient::UpdateIsRoomOn(bool on)
{
    SendRecord(T::IsRoomOn, Serialised(on));
}

void MultiplayerClient::UpdateLabels(const std::vector<StateSync::PlacedLabel>& labels)
{
    SendRecord(T::Labels, Serialised(labels));
}

void MultiplayerClient::UpdateLeftRadialSelection(uint8_t selection)
{
    SendRecord(T::LeftRadialMenuSelection, Serialised(selection));
}

void MultiplayerClient::UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& measurements)
{
    SendRecord(T::LengthMeasurements, Serialised(measurements));
}

void MultiplayerClient::UpdateMVDAxisIndex(const glm::ivec4& index)
{
    SendRecord(T::MVDAxisIndex, Serialised(index));
}

void MultiplayerClient::UpdateMVDSource(uint8_t source)
{
    SendRecord(T::MVDSource, Serialised(source));
}

void MultiplayerClient::UpdateMVDTransform(const glm::mat4& transform)
{
    SendRecord(T::MVDTransformation, Matrix(transform));
}

void MultiplayerClient::UpdateMenuPanelVisibility(uint32_t visibility)
{
    SendRecord(T::MenuPanelVisibility, Serialised(visibility));
}

void MultiplayerClient::UpdateMeshCutDistance(float distance)
{
    SendRecord(T::MeshCutDistance, Serialised(distance));
}

void MultiplayerClient::UpdateMeshTransform(const glm::mat4& transform)
{
    SendRecord(T::MeshTransformation, Matrix(transform));
}

void MultiplayerClient::UpdateMeshTransforms(const std::string& mesh, const glm::mat4& transform)
{
    // The item's processor removes a mesh whose matrix is the identity.
    SendRecord(T::IndependentMeshTransforms, [&](TQ::FileHandle& file) {
        TQSerialisation::Serialise(file, mesh);
        TQSerialisation::Serialise(file, transform);
    });
}

void MultiplayerClient::UpdateMultiTrackingHash(const std::string& hash)
{
    // 64 hexadecimal characters and a terminating zero; shorter texts are padded.
    std::array<char, 65> bytes{};
    std::memcpy(bytes.data(), hash.data(), std::min(hash.size(), bytes.size() - 1));
    SendRecord(T::MultiTrackingHash,
               [&bytes](TQ::FileHandle& file) { file.Write(bytes.data(), bytes.size()); });
}

void MultiplayerClient::UpdateMultiTrackingSeries(const OnionTrackingManager::MultiTrackingPoints& series)
{
    SendRecord(T::MultiTrackingSeries, Serialised(series));
}

void MultiplayerClient::UpdateNarrationMenuState(uint16_t state)
{
    SendRecord(T::NarrationMenuState, Serialised(state));
}

void MultiplayerClient::UpdateNarrationMenuTransform(const glm::mat4& transform)
{
    SendRecord(T::NarrationMenuTransform, Matrix(transform));
}

void MultiplayerClient::UpdateNarrationState(uint8_t state)
{
    SendRecord(T::NarrationState, Serialised(state));
}

void MultiplayerClient::UpdateNarrationViewerLookDirection(const glm::vec3& direction)
{
    SendRecord(T::NarrationViewerLookDirection, Serialised(direction));
}

void MultiplayerClient::UpdateNarrationViewerPosition(const glm::vec3& position)
{
    SendRecord(T::NarrationViewerPosition, Serialised(position));
}

void MultiplayerClient::UpdateNewAttachedColorPalette(const std::string& hash)
{
    SendRecord(T::AttachedPaletteHash, Serialised(hash));
}

void MultiplayerClient::UpdateNewColorPalette(const std::string& hash)
{
    SendRecord(T::PaletteHash, Serialised(hash));
}

void MultiplayerClient::UpdateOpenedProject(const std::string& name)
{
    if (m_state == Recording && name != "\n")
        m_recordedProjects.insert(name);
    SendRecord(T::OpenedProject, Serialised(name));
}

void MultiplayerClient::UpdateAttachedProject(const std::string& name)
{
    if (m_state == Recording && name != "\n")
        m_recordedProjects.insert(name);
    SendRecord(T::AttachedProject, Serialised(name));
}

void MultiplayerClient::UpdatePartyMode(double start)
{
    SendRecord(T::PartyMode, Serialised(start));
}

void MultiplayerClient::UpdateProjectTransform(const glm::mat4& transform)
{
    SendRecord(T::ProjectTransformation, Matrix(transform));
}

void MultiplayerClient::UpdateROI(const std::pair<glm::vec3, glm::vec3>& corners, bool locked, bool overlapMasks)
{
    SendRecord(T::ROI, [&corners](TQ::FileHandle& file) {
        TQSerialisation::Serialise(file, corners.first);
        TQSerialisation::Serialise(file, corners.second);
    });
    SendRecord(T::RoiLocked, Serialised(locked));
    SendRecord(T::OverlapMasks, Serialised(overlapMasks));
}

void MultiplayerClient::UpdateRasterPalette(const Raster& palette)
{
    SendRecord(T::PaletteRaster, Serialised(palette));
}

void MultiplayerClient::UpdateRayCasterTransform(const glm::mat4& transform)
{
    SendRecord(T::RayCasterTransform, Matrix(transform));
}

void MultiplayerClient::UpdateRightRadialSelection(uint8_t selection)
{
    SendRecord(T::RightRadialMenuSelection, Serialised(selection));
}

void MultiplayerClient::UpdateRoiMask(const StateSync::MaskStroke& stroke)
{
    SendRecord(T::MaskStrokes, Serialised(stroke));
}

void MultiplayerClient::UpdateRoomBrightnessValue(float brightness)
{
    SendRecord(T::RoomBrightness, Serialised(brightness));
}

void MultiplayerClient::UpdateSelectedMesh(const std::string& mesh)
{
    SendRecord(T::SelectedMesh, Serialised(mesh));
}

void MultiplayerClient::UpdateShaderRenderID(int32_t id)
{
    SendRecord(T::ShaderRenderID, Serialised(id));
}

void MultiplayerClient::UpdateShaderUniforms(const std::string& uniforms)
{
    SendRecord(T::ShaderUniforms, Serialised(uniforms));
}

void MultiplayerClient::UpdateShaderVariant(int32_t variant)
{
    SendRecord(T::ShaderVariant, Serialised(variant));
}

void MultiplayerClient::UpdateShouldClearWhiteboard(bool clear)
{
    SendRecord(T::ShouldClearWhiteboard, Serialised(clear));
}

void MultiplayerClient::UpdateShowHideMasks(int32_t flags)
{
    SendRecord(T::IsShowingMasks, Serialised(flags));
}

void MultiplayerClient::UpdateSkyboxID(int32_t id)
{
    SendRecord(T::SkyboxID, Serialised(id));
}

void MultiplayerClient::UpdateSpinData(bool on)
{
    SendRecord(T::SpinData, Serialised(on));
}

void MultiplayerClient::UpdateSurfaceGlobalOpacity(float opacity)
{
    SendRecord(T::SurfaceGlobalOpacity, Serialised(opacity));
}

void MultiplayerClient::UpdateSurfaceTagOpacities(const std::map<std::string, float>& opacities)
{
    SendRecord(T::SurfaceTagOpacities, Serialised(opacities));
}

void MultiplayerClient::UpdateTimepointID(uint32_t id)
{
    SendRecord(T::TimepointID, Serialised(id));
}

void MultiplayerClient::UpdateTransferFunctionColors(const std::vector<std::pair<float, glm::vec3>>& colors)
{
    SendRecord(T::TransferFunctionColors, Serialised(colors));
}

void MultiplayerClient::UpdateTransferFunctionOpacity(const std::vector<std::pair<float, float>>& opacities)
{
    SendRecord(T::TransferFunctionOpacity, Serialised(opacities));
}

void MultiplayerClient::UpdateUseHighestTagOpacity(bool on)
{
    SendRecord(T::UseHighestTagOpacity, Serialised(on));
}

void MultiplayerClient::UpdateUserAffiliation(const std::string& affiliation)
{
    SendRecord(T::UserAffiliations, Serialised(affiliation));
}

void MultiplayerClient::UpdateUserColor(int32_t argb)
{
    SendRecord(T::UserColors, Serialised(argb));
}

void MultiplayerClient::UpdateUserName(const std::string& name)
{
    SendRecord(T::UserNames, Serialised(name));
}

void MultiplayerClient::UpdateWhiteboardStrokes(const StateSync::WhiteboardStroke& stroke)
{
    SendRecord(T::WhiteboardStrokes, Serialised(stroke));
}

// The rows with rules of their own.

void MultiplayerClient::UpdateCutplanes(std::vector<glm::vec4>& planes)
{
    const MultiplayerSenders::Row& row = RowOf(T::Cutplanes);
    if (IsGuarded(row))
        return;
    // Joined, the record always carries ten planes; alone, the first ten of the
    // caller's list are written and the list is left as it is.
    if (IsBuildingState())
        planes.resize(10, glm::vec4(0.0f));
    SendRecord(row, Serialised(planes), RecordSlot(row));
}

void MultiplayerClient::UpdateToolNames(const std::string& first, const std::string& second)
{
    const MultiplayerSenders::Row& row = RowOf(T::ToolNames);
    if (IsGuarded(row))
        return;
    if (IsLocalState())
        ClearUserStrings({4, 5});
    SendRecord(row,
               [&](TQ::FileHandle& file) {
                   TQSerialisation::Serialise(file, first);
                   TQSerialisation::Serialise(file, second);
               },
               RecordSlot(row));
}

void MultiplayerClient::UpdateUserGeometry(const std::string& geometry)
{
    const MultiplayerSenders::Row& row = RowOf(T::UserGeometry);
    if (IsGuarded(row))
        return;
    if (IsLocalState())
        ClearUserStrings({6});
    SendRecord(row, Serialised(geometry), RecordSlot(row));
}

void MultiplayerClient::UpdateUserAvatarInfo(const std::string& address, uint8_t version, bool asSlotZero)
{
    const int32_t slot = asSlotZero ? 0 : m_userId;
    SendRecord(RowOf(T::UserAvatarURLs), Serialised(address), slot);
    SendRecord(RowOf(T::UserAvatarVersions), Serialised(version), slot);
}

void MultiplayerClient::UpdateRotationCount(int32_t count)
{
    if (m_isNarrationPlaying || !IsLocalState() || !m_worldState)
        return;
    std::memcpy(m_worldState->GetGlobalBytes() + offsetof(StateSync::GlobalState, spinRotationCount), &count,
                sizeof(count));
}

void MultiplayerClient::UpdateRotationDirection(const glm::vec3& direction)
{
    if (m_isNarrationPlaying || !IsLocalState() || !m_worldState)
        return;
    const float values[3] = {direction.x, direction.y, direction.z};
    std::memcpy(m_worldState->GetGlobalBytes() + offsetof(StateSync::GlobalState, spinRotationDirection), values,
                sizeof(values));
}

void MultiplayerClient::UpdateRotationPoint(const glm::vec3& point)
{
    if (m_isNarrationPlaying || !IsLocalState() || !m_worldState)
        return;
    const float values[3] = {point.x, point.y, point.z};
    std::memcpy(m_worldState->GetGlobalBytes() + offsetof(StateSync::GlobalState, spinRotationPoint), values,
                sizeof(values));
}

void MultiplayerClient::UpdateSupplementalImage(const std::string& name, TQ::FileHandle image)
{
    const MultiplayerSenders::Row& row = RowOf(T::SupplementalImage);
    if (IsGuarded(row))
        return;
    if (IsLocalState())
    {
        if (m_worldState)
        {
            m_worldState->m_supplementalImageName = name;
            m_worldState->m_supplementalImage = image;
        }
        return;
    }
    try
    {
        // A recording keeps the image's name, not its bytes.
        std::vector<char> bytes;
        if (m_state != Recording && image.Valid())
        {
            image.Seek(0);
            bytes.resize(image.GetSize());
            if (!bytes.empty() && !image.Read(bytes.data(), bytes.size()))
                throw std::runtime_error("IO Error. Failed on Read of the supplemental image");
        }
        const std::vector<char> message = Network::BuildSupplementalImageMessage(name, bytes);
        if (m_state == Recording)
        {
            CheckUpdatePacketSize(Network::kMaxPacketSize + 1);
            AppendToRecording(message.data() + Network::kTCPHeaderSize, message.size() - Network::kTCPHeaderSize);
            return;
        }
        if (!m_tcpTransport)
            return;
        auto* tcp = dynamic_cast<TCPPacketManager*>(m_tcpTransport.get());
        if (tcp)
            tcp->SetSending(true);
        for (size_t at = 0; at < message.size(); at += Network::kTCPChunkSize)
        {
            const size_t piece = std::min(Network::kTCPChunkSize, message.size() - at);
            m_tcpTransport->SendPacket(Network::Packet(message.data() + at, piece));
        }
        if (tcp)
            tcp->SetSending(false);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "C: The supplemental image \"%s\" could not be sent: %s", name.c_str(), error.what());
        ZVLOG_LOCATION();
    }
}

void MultiplayerClient::UpdateAudioBuffer(const short* samples, size_t byteCount, double time)
{
    const MultiplayerSenders::Row& voice = RowOf(T::UserAudioBuffer);
    const MultiplayerSenders::Row& loudness = RowOf(T::UserAudioBufferMeans);
    if (IsGuarded(voice) || samples == nullptr)
        return;

    // The loudness is the captured one even when the microphone is muted.
    const size_t sampleCount = byteCount / sizeof(short);
    int64_t sum = 0;
    for (size_t i = 0; i < std::min(kVoiceSamples, sampleCount); ++i)
        sum += std::abs(static_cast<int32_t>(samples[i]));
    const int32_t mean = static_cast<int32_t>(sum / static_cast<int64_t>(kVoiceSamples));

    std::vector<char> buffer(byteCount, 0);
    if (!m_isMuted)
        std::memcpy(buffer.data(), samples, byteCount);
    // On the wire the samples are scrambled; a recording keeps them plain.
    if (IsBuildingState() && m_state != Recording && !buffer.empty())
        XorScramble(buffer.data(), buffer.size(), m_voiceKey.c_str());

    const int32_t count = static_cast<int32_t>(byteCount);
    const int32_t slot = IsBuildingState() ? m_userId : 0;
    SendRecord(voice,
               [&](TQ::FileHandle& file) {
                   TQSerialisation::WriteDouble(file, time);
                   TQSerialisation::WriteInt(file, count);
                   if (!buffer.empty())
                       file.Write(buffer.data(), buffer.size());
               },
               slot);
    SendRecord(loudness, Serialised(mean), slot);
}
