#include "DrawingStoreFixture.h"

#include "projects/ITransformation.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ZvTest::DrawingProject;
using ZvTest::DrawingStoreFixture;
using ZvTest::Line;
using ZvTest::Node;
using Xs = std::vector<float>;

namespace
{
constexpr int kSharedSlot = DrawingManager::kSharedSlot;

// The shared list with node i of the given user slot set.
void Share(ZvTest::DrawingHost& host, int slot, const DrawingNode& node)
{
    std::vector<StateSync::DrawingNodeRecord> list(32);
    host.world.m_dynamicState.GetEntry(kSharedSlot, list);
    list.at(size_t(slot)) = node.ToRecord();
    host.world.m_dynamicState.SetEntry(kSharedSlot, list);
}

// A connected session in which this user holds slot 1 and slots 0 to 3 are occupied.
struct SessionFixture : DrawingStoreFixture
{
    DrawingProject project;

    SessionFixture()
    {
        host.clientState = 2;
        host.userId = 1;
        host.slots = 0b1111;
        host.current = &project;
        store.InjectDB(db);
        // Loading in a session clears the own strokes at the peers too.
        EXPECT_EQ(host.sharing.sent.size(), 1u);
        host.sharing.sent.clear();
    }

    void Frame() { store.Update(0.016f, &project); }
};
} // namespace

TEST(DrawingStore, UndoRedoAndClearOutsideASession)
{
    DrawingStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.AddStroke(Line(1));
    f.store.AddStroke(Line(2));
    f.store.UndoStroke();
    EXPECT_EQ(f.Stored(), Xs({1}));
    f.store.RedoStroke();
    EXPECT_EQ(f.Stored(), Xs({1, 2}));

    // A clear is undone in one step, and so is a redo onto an empty list.
    f.store.ClearAllStrokes(false);
    EXPECT_EQ(f.Stored(), Xs());
    f.store.UndoStroke();
    EXPECT_EQ(f.Stored(), Xs({1, 2}));
    f.store.ClearAllStrokes(false);
    f.store.RedoStroke();
    EXPECT_EQ(f.FirstX(f.store.GetLocalStrokes()), Xs({1, 2}));
    EXPECT_TRUE(f.store.GetUndoStrokes().empty());

    // Undone strokes keep the order they were undone in; a new stroke is undone
    // after them, and a redo onto an empty list brings the whole list back.
    f.store.UndoStroke();
    f.store.UndoStroke();
    EXPECT_EQ(f.FirstX(f.store.GetUndoStrokes()), Xs({2, 1}));
    f.store.AddStroke(Line(3));
    f.store.AddStroke(Line(4));
    f.store.UndoStroke();
    EXPECT_EQ(f.FirstX(f.store.GetUndoStrokes()), Xs({2, 1, 4}));
    f.store.RedoStroke();
    EXPECT_EQ(f.Stored(), Xs({3, 4}));

    // Erasing outside the list changes nothing; inside it, the stroke goes.
    f.store.EraseStroke(2);
    f.store.EraseStroke(-1);
    EXPECT_EQ(f.Stored(), Xs({3, 4}));
    f.store.EraseStroke(0);
    EXPECT_EQ(f.Stored(), Xs({4}));
}

TEST(DrawingStore, AStoredStrokeKeepsEveryField)
{
    DrawingStoreFixture f;
    f.store.InjectDB(f.db);
    DrawingNode node = Node({1.5f, -2.0f, 3.25f}, 513);
    node.orientation = {0.1f, 0.2f, 0.3f};
    node.color = {0.0f, 240.0f, 15.0f};
    node.size = 0.04f;
    node.brushType = 0;
    f.store.AddStroke({node});

    std::string bytes;
    ASSERT_TRUE(f.db.Get("default::drawings", &bytes));
    EXPECT_EQ(bytes.size(), 4u + 4u + 50u);

    ZvTest::DrawingHost other;
    DrawingManager reader(&other);
    reader.InjectDB(f.db);
    ASSERT_EQ(reader.GetLocalStrokes().size(), 1u);
    const DrawingNode& read = reader.GetLocalStrokes()[0].at(0);
    EXPECT_EQ(read.position, node.position);
    EXPECT_EQ(read.orientation, node.orientation);
    EXPECT_EQ(read.color, node.color);
    EXPECT_EQ(read.size, node.size);
    EXPECT_EQ(read.strokeId, 513);
    EXPECT_EQ(read.command, DrawingNode::Add);
    EXPECT_EQ(read.brushType, 0);
}

TEST(DrawingStore, ADamagedValueKeepsTheStrokesBeforeTheDamage)
{
    DrawingStoreFixture f;
    f.store.InjectDB(f.db);
    f.store.AddStroke(Line(1));
    f.store.AddStroke(Line(2, 3));
    std::string bytes;
    ASSERT_TRUE(f.db.Get("default::drawings", &bytes));
    for (const size_t cut : {bytes.size() - 1, size_t(3)})
    {
        ASSERT_TRUE(f.db.Put("default::drawings", bytes.substr(0, cut)));
        ZvTest::LogCapture log;
        EXPECT_EQ(f.Stored(), cut > 4 ? Xs({1}) : Xs()) << cut;
        EXPECT_TRUE(log.Contains("The stored drawings are damaged")) << log.Text();
    }
}

TEST(DrawingStore, WithoutACurrentProjectStrokesAreDroppedUntilTheProjectReloads)
{
    DrawingStoreFixture f;
    DrawingProject project;
    f.store.InjectDB(f.db);
    f.store.AddStroke(Line(1));
    f.store.Update(0.016f, &project);
    EXPECT_TRUE(f.store.GetLocalStrokes().empty());
    EXPECT_EQ(f.store.GetBatchCount(), 0);
    f.host.current = &project;
    f.store.InjectDB(f.db);
    f.store.Update(0.016f, &project);
    EXPECT_EQ(f.FirstX(f.store.GetLocalStrokes()), Xs({1}));
}

TEST(DrawingStore, InASessionOnlyTheOwnSlotChangesAndNothingIsWritten)
{
    SessionFixture f;
    f.store.AddStroke(Line(1));
    EXPECT_EQ(f.store.GetSlotStrokes(1).size(), 1u);
    EXPECT_TRUE(f.store.GetSlotStrokes(0).empty());
    EXPECT_FALSE(f.db.Get("default::drawings", nullptr));

    // The clear empties the own slot and tells the peers.
    f.store.ClearAllStrokes(false);
    EXPECT_TRUE(f.store.GetLocalStrokes().empty());
    ASSERT_EQ(f.host.sharing.sent.size(), 1u);
    EXPECT_EQ(f.host.sharing.sent[0].command, DrawingNode::Clear);
    EXPECT_TRUE(f.store.GetUndoStrokes().empty());
}

TEST(DrawingStore, RemoteNodesBuildAndEraseThePeersStrokes)
{
    SessionFixture f;
    // A node starts a stroke; the same position and command again is no new node,
    // even under another stroke id; a new position under the same id extends it.
    Share(f.host, 2, Node({0.4f, 0, 0}, 7));
    f.Frame();
    Share(f.host, 2, Node({0.4f, 0, 0}, 8));
    f.Frame();
    Share(f.host, 2, Node({0.9f, 0, 0}, 7));
    f.Frame();
    ASSERT_EQ(f.store.GetSlotStrokes(2).size(), 1u);
    EXPECT_EQ(f.store.GetSlotStrokes(2)[0].size(), 2u);
    // A new position under a new id starts a second stroke.
    Share(f.host, 2, Node({0.5f, 0, 0}, 9));
    f.Frame();
    ASSERT_EQ(f.store.GetSlotStrokes(2).size(), 2u);

    // An erase of size 0.5 at the origin takes the stroke with a point at 0.4 and
    // keeps the one whose nearest point lies at 0.5.
    DrawingNode erase = Node({0, 0, 0}, 65535, DrawingNode::Erase);
    erase.size = 0.5f;
    Share(f.host, 2, erase);
    f.Frame();
    ASSERT_EQ(f.store.GetSlotStrokes(2).size(), 1u);
    EXPECT_EQ(f.store.GetSlotStrokes(2)[0].at(0).position.x, 0.5f);

    // The strokes of all slots are batched, one batch per stroke.
    EXPECT_EQ(f.store.GetBatchCount(), 1);
    Share(f.host, 2, Node({0, 0, 0}, 0, DrawingNode::Clear));
    f.Frame();
    EXPECT_TRUE(f.store.GetSlotStrokes(2).empty());
    EXPECT_EQ(f.store.GetBatchCount(), 0);
}

TEST(DrawingStore, NodesOfTheOwnSlotOfFreeSlotsAndOfMalformedListsAreNotApplied)
{
    SessionFixture f;
    Share(f.host, 1, Node({1, 0, 0}, 1)); // own slot
    Share(f.host, 5, Node({1, 0, 0}, 1)); // not occupied
    f.Frame();
    EXPECT_TRUE(f.store.GetSlotStrokes(1).empty());
    EXPECT_TRUE(f.store.GetSlotStrokes(5).empty());

    // The own node was seen all the same: once the slot counts as another user's
    // (outside the session, during playback), only a new node is taken.
    f.host.clientState = 0;
    f.host.userId = -1;
    f.host.narrationState = 2;
    f.Frame();
    EXPECT_TRUE(f.store.GetSlotStrokes(1).empty());
    // The unoccupied slot's node was seen too; its next one arrives.
    Share(f.host, 5, Node({2, 0, 0}, 1));
    f.Frame();
    EXPECT_EQ(f.store.GetSlotStrokes(5).size(), 1u);

    // A list longer than the slots, or whose bytes do not match its count, is ignored.
    ZvTest::LogCapture log;
    std::vector<StateSync::DrawingNodeRecord> longer(33, Node({3, 0, 0}, 2).ToRecord());
    f.host.world.m_dynamicState.SetEntry(kSharedSlot, longer);
    f.Frame();
    std::string bytes = f.host.world.m_dynamicState.GetSlotBytes(kSharedSlot);
    bytes.resize(4 + 2 * 50);
    const int32_t two = 2;
    std::memcpy(bytes.data(), &two, sizeof(two));
    f.host.world.m_dynamicState.SetEntryBytes(kSharedSlot, bytes.data(), bytes.size() - 1);
    f.Frame();
    EXPECT_EQ(f.store.GetSlotStrokes(5).size(), 1u);
    EXPECT_EQ(f.store.GetSlotStrokes(0).size(), 0u);
    EXPECT_TRUE(log.Contains("The shared drawing nodes are malformed")) << log.Text();
}

TEST(DrawingStore, BatchesCarryRoomPositionsAndSizes)
{
    DrawingStoreFixture f;
    DrawingProject project;
    project.GetTransformation()->SetScale(0.5f);
    project.GetTransformation()->SetTranslation({1.0f, 0.0f, 0.0f});
    f.host.current = &project;
    f.store.InjectDB(f.db);
    f.store.AddStroke(Line(2, 3));
    f.store.Update(0.016f, &project);
    ASSERT_EQ(f.store.GetBatchCount(), 1);
    const DrawingManager::Batch& batch = f.store.GetBatches()[0];
    ASSERT_EQ(batch.vertices.size(), 3u);
    EXPECT_EQ(batch.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(batch.brushType, 1);
    const glm::mat4 m = project.GetTransformation()->GetCorrectedTransform();
    EXPECT_EQ(batch.vertices[1].position, glm::vec3(m * glm::vec4(3.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_FLOAT_EQ(batch.vertices[1].size, 0.05f);
    EXPECT_EQ(batch.vertices[1].color[0], 255);
    EXPECT_EQ(batch.vertices[1].color[2], 15);
    EXPECT_EQ(batch.vertices[1].color[3], 255);

    // A frame that was never drawn leaves no batches behind for the next one.
    f.store.Update(0.016f, &project);
    EXPECT_EQ(f.store.GetBatchCount(), 1);
    f.store.BeginFrame();
    EXPECT_EQ(f.store.GetBatchCount(), 0);
    EXPECT_TRUE(f.store.GetBatches()[0].vertices.empty());
}

TEST(DrawingStore, ColourIndicesWrapAroundThePalette)
{
    DrawingStoreFixture f;
    struct Case
    {
        int index;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{8, 0}, {-1, 7}, {3, 3}, {7, 7}})
    {
        f.store.CycleColorIndex(c.index, true);
        EXPECT_EQ(f.store.GetColorIndex(true), c.expected) << c.index;
    }
    EXPECT_EQ(f.store.GetColorIndex(false), 0);
    EXPECT_EQ(f.store.GetBrushType(false), 1);
    EXPECT_EQ(f.store.GetBrushColor(true), glm::ivec3(255, 255, 255));
    EXPECT_EQ(DrawingManager::PaletteColor(6), glm::ivec3(139, 0, 139));
}
