#include "misc/SHA256.h"
#include "startup/StateProcessorRegister.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

TEST(StateProcessorRegister, HashIsTheSha256OfTheNamesRunTogetherFollowedBy11)
{
    const std::string& names = StateProcessorRegister::GetProcessorNames();
    EXPECT_EQ(names.size(), 1561u);
    EXPECT_EQ(names.rfind("ProjectTransformationAttachedProjectTransformationOpenedProject", 0), 0u);
    EXPECT_TRUE(names.ends_with("UseHighestTagOpacityMenuPanelVisibility11"));

    // Worked out independently from the item list; it is what peers of this
    // protocol version publish.
    EXPECT_EQ(StateProcessorRegister::GetProcessorHash(),
              "e506dcf9d2537a8db26368fb675026bd7e55141c83aad602b34c95d06affa774");
    EXPECT_EQ(StateProcessorRegister::GetProcessorHash(), sha256(names));
}

TEST(StateProcessorRegister, MovingOrAddingAnItemChangesTheHashButIdsDoNotEnterIt)
{
    const std::string& hash = StateProcessorRegister::GetProcessorHash();
    std::vector<StateProcessorRegister::Item> items = StateProcessorRegister::GetItems();

    auto swapped = items;
    std::swap(swapped[10], swapped[11]);
    EXPECT_NE(StateProcessorRegister::HashOf(StateProcessorRegister::NamesOf(swapped)), hash);

    auto renumbered = items;
    renumbered[0].id = 999;
    EXPECT_EQ(StateProcessorRegister::HashOf(StateProcessorRegister::NamesOf(renumbered)), hash);

    auto extended = items;
    extended.push_back({900, "Extra", true});
    EXPECT_NE(StateProcessorRegister::HashOf(StateProcessorRegister::NamesOf(extended)), hash);
}

TEST(StateProcessorRegister, ItemsHaveDistinctIdsAndTheSpecifiedScopes)
{
    const auto& items = StateProcessorRegister::GetItems();
    ASSERT_EQ(items.size(), 98u);
    std::set<uint32_t> ids;
    int global = 0;
    for (const auto& item : items)
    {
        ids.insert(item.id);
        global += item.isGlobal ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 98u);
    EXPECT_EQ(global, 75);
    EXPECT_EQ(items[5].id, IStateProcessor::HeadTransform);
    EXPECT_EQ(IStateProcessor::HeadTransform, 204u);
    EXPECT_FALSE(items[5].isGlobal);
    EXPECT_EQ(IStateProcessor::SupplementalImage, 700u);
    EXPECT_EQ(IStateProcessor::MenuPanelVisibility, 267u);
}

TEST(StateProcessorRegister, ASecondRegisterRefillsWithTheSameHash)
{
    const std::string before = StateProcessorRegister::GetProcessorHash();
    const size_t processors = StateProcessorRegister::m_processors.size();
    StateProcessorRegister again;
    EXPECT_EQ(StateProcessorRegister::GetProcessorHash(), before);
    EXPECT_EQ(StateProcessorRegister::m_processors.size(), processors);
    EXPECT_EQ(StateProcessorRegister::FindProcessor(0), nullptr);
}
