#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StateSync
{
class WorldState;
}

// The other users of a session as the room shows them: the lines of the TV's user
// list and the name labels over their heads, read from the shared state.
namespace SessionUsers
{
// A name in the user list keeps at most this many characters.
constexpr size_t kListNameLength = 24;
// Nearer than this to the local head, a user gets no name label (unless seated).
constexpr float kLabelDistance = 0.5f;

// The colour as the text markup takes it: 0xFF336699 (ARGB) gives "336699ff".
std::string RgbaHex(uint32_t argb);

// One markup line per occupied slot, lowest slot first. The own slot shows the
// local name and colour; the others their shared name and colour.
std::vector<std::string> UserListLines(const StateSync::WorldState& state, uint32_t slots, int ownId,
                                       uint32_t ownArgb, const std::string& ownName);

struct NameLabel
{
    int slot = 0;
    std::string text;
    // Where the label's billboard stands.
    glm::vec3 position{0.0f};
};

// The labels of the occupied slots other than the own one. Seated, every such user
// gets one over their seat on the chairs given (see GetSeatChairs); standing, only
// those at least kLabelDistance from the head.
std::vector<NameLabel> NameLabels(const StateSync::WorldState& state, uint32_t slots, int ownId,
                                  const glm::vec3& head, bool seated,
                                  const std::vector<glm::mat4>& seatChairs = {});
} // namespace SessionUsers
