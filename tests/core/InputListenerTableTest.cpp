#include "core/InputListenerTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(InputListenerTableTest, KeysReachEnabledListenersOfTheirMaskAndOwnersComeAndGo)
{
    InputListenerTable table;
    std::vector<std::string> calls;
    const int a = 0, b = 0;
    table.Add(&a, 39, 2, [&] { calls.push_back("a released"); });
    table.Add(&a, 39, 1, [&] { calls.push_back("a pressed"); });
    table.Add(&b, 39, 2, [&] { calls.push_back("b released"); });

    EXPECT_TRUE(table.Dispatch(39, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"a released", "b released"}));
    EXPECT_FALSE(table.Dispatch(40, 2));

    calls.clear();
    table.SetEnabled(&a, false);
    table.Dispatch(39, 2);
    table.Dispatch(39, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b released"}));

    table.SetEnabled(&a, true);
    table.Remove(&b);
    EXPECT_EQ(table.GetListeners().size(), 2u);
    calls.clear();
    table.Dispatch(39, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a released"}));
}

TEST(InputListenerTableTest, AListenerRemovedByAnEarlierCallbackOfTheSameKeyIsNotCalled)
{
    InputListenerTable table;
    const int closer = 0, closed = 0;
    int closedCalls = 0;
    table.Add(&closer, 27, 2, [&] { table.Remove(&closed); });
    table.Add(&closed, 27, 2, [&] { ++closedCalls; });
    EXPECT_TRUE(table.Dispatch(27, 2));
    EXPECT_EQ(closedCalls, 0);
    EXPECT_EQ(table.GetListeners().size(), 1u);
}
