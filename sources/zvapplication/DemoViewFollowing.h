#pragma once

#include <glm/mat4x4.hpp>

namespace TQ
{
class VRWorldTransform;
}

// In demo mode the viewer follows the presenter's shared scene matrix: the room is
// turned so that the local view faces where the shared one does, and moved so that
// the tracked head stands at the shared matrix's translation. Only a new matrix
// other than the identity moves anything; `last` always becomes the shared matrix.
// Returns whether the room was moved.
bool FollowSharedSceneMatrix(const glm::mat4& shared, glm::mat4& last, bool demoMode, TQ::VRWorldTransform& world);
