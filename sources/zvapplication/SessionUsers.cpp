#include "zvapplication/SessionUsers.h"

#include "avatarmanager/AvatarSeats.h"

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/geometric.hpp>

#include <cstdio>
#include <cstring>
#include <exception>

namespace
{
// Dynamic slots of the users' names and of a second text per user.
constexpr int kUserNamesSlot = 11;
constexpr int kUserSecondTextSlot = 12;
// The billboard stands this far from the head.
const glm::vec3 kLabelOffset(0.1f, 0.0f, -0.3f);

std::vector<std::string> UserStrings(const StateSync::WorldState& state, int slot)
{
    std::vector<std::string> values;
    try
    {
        state.m_dynamicState.GetEntry(slot, values);
    }
    catch (const std::exception&)
    {
        // A damaged list from a peer shows no names.
        values.clear();
    }
    // A list from a peer may be shorter than the slots.
    if (values.size() < StateSync::kUserSlots)
        values.resize(StateSync::kUserSlots);
    return values;
}

// Cut to at most the length without splitting a UTF-8 sequence.
std::string ListName(const std::string& name)
{
    if (name.size() <= SessionUsers::kListNameLength)
        return name;
    size_t end = SessionUsers::kListNameLength;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

const StateSync::GlobalState& Global(const StateSync::WorldState& state)
{
    return *reinterpret_cast<const StateSync::GlobalState*>(state.GetGlobalBytes());
}

glm::vec3 HeadPosition(const StateSync::WorldState& state, int slot)
{
    float matrix[16];
    std::memcpy(matrix, Global(state).headTransforms[slot], sizeof(matrix));
    return glm::vec3(matrix[12], matrix[13], matrix[14]);
}
} // namespace

namespace SessionUsers
{
std::string RgbaHex(uint32_t argb)
{
    char text[9];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu,
                  (argb >> 24) & 0xFFu);
    return text;
}

std::vector<std::string> UserListLines(const StateSync::WorldState& state, uint32_t slots, int ownId,
                                       uint32_t ownArgb, const std::string& ownName)
{
    const std::vector<std::string> names = UserStrings(state, kUserNamesSlot);
    std::vector<std::string> lines;
    for (int slot = 0; slot < static_cast<int>(StateSync::kUserSlots); ++slot)
    {
        if ((slots & (1u << slot)) == 0)
            continue;
        const bool own = slot == ownId;
        uint32_t colour = ownArgb;
        if (!own)
            std::memcpy(&colour, &Global(state).userColors[slot], sizeof(colour));
        const std::string& name = own ? ownName : names[static_cast<size_t>(slot)];
        lines.push_back("<b><c#" + RgbaHex(colour) + ">" + ListName(name) + " </c></b>");
    }
    return lines;
}

std::vector<NameLabel> NameLabels(const StateSync::WorldState& state, uint32_t slots, int ownId,
                                  const glm::vec3& head, bool seated, const std::vector<glm::mat4>& seatChairs)
{
    const std::vector<std::string> names = UserStrings(state, kUserNamesSlot);
    const std::vector<std::string> seconds = UserStrings(state, kUserSecondTextSlot);
    std::vector<NameLabel> labels;
    for (int slot = 0; slot < static_cast<int>(StateSync::kUserSlots); ++slot)
    {
        if ((slots & (1u << slot)) == 0 || slot == ownId)
            continue;
        glm::vec3 position = HeadPosition(state, slot);
        if (!seated && glm::distance(position, head) < kLabelDistance)
            continue;
        if (seated)
        {
            glm::mat4 seat(1.0f);
            ComputeSeatTransform(seat, slot, ownId, seatChairs);
            position = glm::vec3(seat[3]);
        }
        NameLabel label;
        label.slot = slot;
        label.text = "<b>" + names[static_cast<size_t>(slot)] + "</b>";
        if (!seconds[static_cast<size_t>(slot)].empty())
            label.text += "<n>" + seconds[static_cast<size_t>(slot)];
        label.position = position + kLabelOffset;
        labels.push_back(label);
    }
    return labels;
}
} // namespace SessionUsers
