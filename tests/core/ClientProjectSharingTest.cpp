#include "core/ClientProjectSharing.h"

#include "multiplayer/MultiplayerClient.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

// Outside a session the ray caster's two items land in the live world state, where
// the ray casters of a narration or a later session read them.
TEST(ClientProjectSharing, TheRayCasterItemsReachTheWorldState)
{
    StateSync::WorldState state;
    MultiplayerClient client(&state);
    ClientProjectSharing sharing(client);
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 5.0f, 6.0f));
    sharing.UpdateRayCasterTransform(placement);
    sharing.UpdateIsRayCasterSaved(true);

    const char* bytes = state.GetGlobalBytes();
    glm::mat4 stored(0.0f);
    std::memcpy(&stored[0][0], bytes + offsetof(StateSync::GlobalState, rayCasterTransform), sizeof(stored));
    EXPECT_EQ(stored, placement);
    EXPECT_EQ(bytes[offsetof(StateSync::GlobalState, isRayCasterSaved)], 1);
}
