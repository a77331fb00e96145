#include "projectfileio/MinHeap.h"

#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using ProjectIO::MinHeap;

namespace
{
std::vector<uint64_t> Drain(MinHeap& heap)
{
    std::vector<uint64_t> order;
    std::lock_guard<std::mutex> lock(heap.GetMutex());
    while (!heap.Empty())
    {
        heap.Rebuild();
        order.push_back(heap.Top());
        heap.Pop();
    }
    return order;
}
} // namespace

TEST(MinHeap, RebuildFollowsStampsChangedBehindItsBack)
{
    std::vector<uint64_t> stamps = {5, 3, 9};
    MinHeap heap(&stamps);
    heap.Push(0);
    heap.Push(1);
    heap.Push(2);
    EXPECT_EQ(heap.Top(), 1u);

    stamps[1] = 10;
    heap.Rebuild();
    EXPECT_EQ(heap.Top(), 0u);
    EXPECT_EQ(Drain(heap), (std::vector<uint64_t>{0, 2, 1}));
}

TEST(MinHeap, TiesKeepTheParentAndPreferTheLeftChild)
{
    std::vector<uint64_t> stamps = {4, 4, 4, 7};
    MinHeap heap(&stamps);
    for (const uint64_t id : {0, 3, 1, 2})
        heap.Push(id);
    // Pushing 1 and 2 never lifts them past the equal root.
    EXPECT_EQ(heap.Top(), 0u);

    // After the pop the heap is [3, 2, 1]: both children of 3 have stamp 4, and the
    // left one (2) comes up.
    std::lock_guard<std::mutex> lock(heap.GetMutex());
    heap.Pop();
    EXPECT_EQ(heap.Top(), 2u);
    heap.Pop();
    EXPECT_EQ(heap.Top(), 1u);

    // A parent keeps its place against an equal child in Rebuild.
    std::vector<uint64_t> equal = {1, 1, 1};
    MinHeap second(&equal);
    for (const uint64_t id : {2, 0, 1})
        second.Push(id);
    second.Rebuild();
    EXPECT_EQ(second.Top(), 2u);
}

TEST(MinHeap, RejectsIdsOutsideTheStampArray)
{
    ZvTest::ScriptedMessageBoxes boxes;
    std::vector<uint64_t> stamps = {1, 2};
    MinHeap heap(&stamps);
    heap.Push(2);
    EXPECT_TRUE(heap.Empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Invalid position"), std::string::npos);
}

TEST(MinHeap, DuplicateIdsAndPopOfTheLastOne)
{
    std::vector<uint64_t> stamps = {2, 1};
    MinHeap heap(&stamps);
    heap.Push(0);
    heap.Push(0);
    heap.Push(1);
    EXPECT_EQ(Drain(heap), (std::vector<uint64_t>{1, 0, 0}));
    std::lock_guard<std::mutex> lock(heap.GetMutex());
    heap.Pop();
    EXPECT_TRUE(heap.Empty());
}
