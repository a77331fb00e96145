#include "zvapplication/SessionUsers.h"

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class SessionUsersTest : public ::testing::Test
{
protected:
    void SetUp() override { m_state.Initialise(); }

    void Place(int slot, const glm::vec3& head)
    {
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, head.x, head.y, head.z, 1};
        std::memcpy(m_state.GetGlobalBytes() + offsetof(StateSync::GlobalState, headTransforms) +
                        static_cast<size_t>(slot) * sizeof(matrix),
                    matrix, sizeof(matrix));
    }

    void Colour(int slot, uint32_t argb)
    {
        std::memcpy(m_state.GetGlobalBytes() + offsetof(StateSync::GlobalState, userColors) +
                        static_cast<size_t>(slot) * sizeof(argb),
                    &argb, sizeof(argb));
    }

    StateSync::WorldState m_state;
};
} // namespace

TEST_F(SessionUsersTest, TheUserListShowsEachOccupiedSlotWithItsColourAndAShortenedName)
{
    std::vector<std::string> names(32);
    names[0] = "Presenter";
    names[2] = "Maximiliane Rosalinde Adelheid";  // 30 characters
    names[5] = "Not in the session";
    m_state.m_dynamicState.SetEntry(11, names);
    Colour(0, 0xFF336699u);
    Colour(2, 0x80FF0010u);

    // Slot 3 is this user: its own name and colour, not the shared ones.
    const std::vector<std::string> lines =
        SessionUsers::UserListLines(m_state, (1u << 0) | (1u << 2) | (1u << 3), 3, 0xFF000000u, "Me");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "<b><c#336699ff>Presenter </c></b>",
                         "<b><c#ff001080>Maximiliane Rosalinde Ad </c></b>",
                         "<b><c#000000ff>Me </c></b>",
                     }));
}

TEST_F(SessionUsersTest, AShortOrDamagedNameListFromAPeerShowsEmptyNames)
{
    m_state.m_dynamicState.SetEntry(11, std::vector<std::string>{"Only one"});
    EXPECT_EQ(SessionUsers::UserListLines(m_state, 1u << 7, 0, 0, "Me"),
              std::vector<std::string>{"<b><c#00000000> </c></b>"});

    // A list whose length runs past its bytes.
    const char damaged[] = {'\xFF', '\xFF', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00'};
    m_state.m_dynamicState.SetEntryBytes(11, damaged, sizeof(damaged));
    EXPECT_NO_THROW(SessionUsers::UserListLines(m_state, 1u << 1, 0, 0, "Me"));
    EXPECT_NO_THROW(SessionUsers::NameLabels(m_state, 1u << 1, 0, glm::vec3(0.0f), true));
}

TEST_F(SessionUsersTest, NameLabelsStandOverOtherUsersFarEnoughAwayOrSeated)
{
    std::vector<std::string> names(32);
    names[1] = "Near";
    names[2] = "Far";
    names[4] = "Me";
    std::vector<std::string> seconds(32);
    seconds[2] = "Lab 3";
    m_state.m_dynamicState.SetEntry(11, names);
    m_state.m_dynamicState.SetEntry(12, seconds);
    const glm::vec3 head(1.0f, 1.0f, 1.5f);
    Place(1, head + glm::vec3(0.4f, 0.0f, 0.0f));
    Place(2, head + glm::vec3(0.0f, 0.5f, 0.0f));
    Place(4, head);
    const uint32_t slots = (1u << 1) | (1u << 2) | (1u << 4);

    const std::vector<SessionUsers::NameLabel> standing = SessionUsers::NameLabels(m_state, slots, 4, head, false);
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0].slot, 2);
    EXPECT_EQ(standing[0].text, "<b>Far</b><n>Lab 3");
    EXPECT_EQ(standing[0].position, head + glm::vec3(0.1f, 0.5f, -0.3f));

    const std::vector<SessionUsers::NameLabel> seated = SessionUsers::NameLabels(m_state, slots, 4, head, true);
    ASSERT_EQ(seated.size(), 2u);
    EXPECT_EQ(seated[0].slot, 1);
    EXPECT_EQ(seated[0].text, "<b>Near</b>");

    // At the ten-chair table each label stands over its user's seat: with own slot 4,
    // slot 1 sits on seat 1 (chair 8) and slot 2 on seat 2 (chair 6).
    std::vector<glm::mat4> chairs;
    for (const float y : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i)
            chairs.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(float(i) - 2.0f, y, 0.0f)));
    const std::vector<SessionUsers::NameLabel> atTable =
        SessionUsers::NameLabels(m_state, slots, 4, head, true, chairs);
    ASSERT_EQ(atTable.size(), 2u);
    EXPECT_EQ(atTable[0].position, glm::vec3(1.0f, 1.0f, 1.1f) + glm::vec3(0.1f, 0.0f, -0.3f));
    EXPECT_EQ(atTable[1].position, glm::vec3(-1.0f, 1.0f, 1.1f) + glm::vec3(0.1f, 0.0f, -0.3f));
}
