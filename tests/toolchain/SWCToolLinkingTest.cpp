#include "toolchain/SWCToolFixture.h"

#include "support/LogCapture.h"
#include "toolchain/components/swctool/SnapAnalysis.h"

#include <cmath>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TQ::VR::IController;
using Access = SWCManagerTestAccess;

// Holds a worker at a point of its work until the test opens it: the worker calls
// Pass, the test waits until it is there.
class Gate
{
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void WaitUntilReached()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_reached; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

// Two clusters of counting points, 1 apart inside, 100 apart from each other: the
// helper graph joins each cluster and never the two.
class SWCToolLinkingTest : public ZvTest::SWCToolTest
{
protected:
    void SetUp() override
    {
        SWCToolTest::SetUp();
        m_host->countingPoints = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {100, 0, 0}, {101, 0, 0}};
    }
    void StartLinking()
    {
        m_logic->SetMode(SWCToolLogic::Linking);
        m_logic->WaitForBackgroundWork();
        Frame();
    }
    // Waits for the previews and lets a frame see their result.
    void SettlePreviews()
    {
        for (int wait = 0; wait < 100; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
};
} // namespace

TEST_F(SWCToolLinkingTest, TheRunShowsItsProgressThenItsResultOnceAndARunWithoutConnectionsHidesTheBar)
{
    {
        // Another holder keeps the run waiting for the tool's lock: the frame shows
        // the bar, and mode changes are dropped meanwhile.
        std::promise<void> held;
        std::promise<void> done;
        std::thread holder([&] {
            std::lock_guard<std::mutex> hold(m_logic->GetHelperGraphMutex());
            held.set_value();
            done.get_future().wait();
        });
        held.get_future().wait();
        m_logic->StartHelperGraph();
        EXPECT_TRUE(m_logic->IsCalculatingNodes());
        Frame();
        EXPECT_EQ(m_host->progress, std::vector<float>{0.0f});
        m_logic->SetMode(SWCToolLogic::Sholl);
        EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);
        done.set_value();
        holder.join();
    }
    m_logic->WaitForBackgroundWork();
    Frame();
    Frame();
    const uint64_t edges = Access::HelperEdges(m_skeletons.store).size();
    ASSERT_GT(edges, 0u);
    EXPECT_EQ(m_host->messages,
              std::vector<std::string>{SWCToolLogic::CompletionMessage(edges, 5) + " 5000"});
    EXPECT_EQ(m_host->hides, 1);
    EXPECT_EQ(SWCToolLogic::CompletionMessage(12, 30),
              "Calculation complete. Found 12 connections between 30 nodes.");

    // Again over one lone point: no connection, no message, and the bar goes.
    m_logic->ResetLinking();
    m_host->countingPoints = {{5, 5, 5}};
    StartLinking();
    EXPECT_EQ(m_host->messages.size(), 1u);
    EXPECT_EQ(m_host->hides, 2);
}

TEST_F(SWCToolLinkingTest, APathIsPickedNodeByNodeAndReleasedOnEmptySpaceBecomesSkeleton)
{
    StartLinking();
    TipAt({0.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), 0);
    PressTrigger();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::LinkTracing);
    EXPECT_EQ(m_logic->GetPathStartNode(), 0);
    ReleaseTrigger();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::LinkTracing);

    // Pointing at node 2 previews the way to it; at node 3 there is none.
    TipAt({2.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(m_logic->GetPathTaskCount(), 1u);
    SettlePreviews();
    EXPECT_FALSE(m_logic->IsPathNotFound());
    TipAt({100.0f, 0.0f, 0.0f});
    Frame();
    SettlePreviews();
    EXPECT_TRUE(m_logic->IsPathNotFound());
    Frame();
    EXPECT_EQ(m_host->messages.back(), "Path not found 200");
    // The older preview had finished, so only the new one is kept.
    EXPECT_EQ(m_logic->GetPathTaskCount(), 1u);

    // Taking node 2 extends the trace; a release on nothing commits it.
    TipAt({2.0f, 0.0f, 0.0f});
    Frame();
    PressTrigger();
    ReleaseTrigger();
    EXPECT_EQ(m_logic->GetPathNodes(), (std::vector<int64_t>{0, 2}));
    EXPECT_FALSE(m_skeletons.store.IsTempTraceEmpty());
    TipAt({50.0f, 50.0f, 50.0f});
    Frame();
    PressTrigger();
    ReleaseTrigger();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Linking);
    EXPECT_TRUE(m_skeletons.store.IsTempTraceEmpty());
    // The shortest way from 0 to 2 through the helper graph, as one chain of the type.
    ASSERT_GE(Graph().vertices.size(), 2u);
    for (const SWCP::Vertex& vertex : Graph().vertices)
        EXPECT_EQ(vertex.type, 3);
    EXPECT_EQ(Graph().edges.size(), Graph().vertices.size() - 1);
}

TEST_F(SWCToolLinkingTest, WithDirectLinkingAMissingPathIsNotReported)
{
    StartLinking();
    TipAt({0.0f, 0.0f, 0.0f});
    Frame();
    PressTrigger();
    ReleaseTrigger();
    m_radial->GetButtonCallback(RadialDirection::kUp, RadialMenuComponent::OnRelease)();
    EXPECT_TRUE(m_skeletons.store.GetIsDirectLinkingEnabled());
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Disable Direct Linking");
    TipAt({100.0f, 0.0f, 0.0f});
    Frame();
    SettlePreviews();
    Frame();
    EXPECT_FALSE(m_logic->IsPathNotFound());
    for (const std::string& message : m_host->messages)
        EXPECT_EQ(message.find("Path not found"), std::string::npos);

    // Accept, undo and delete from the radial menu.
    PressTrigger();
    ReleaseTrigger();
    EXPECT_FALSE(m_skeletons.store.IsTempTraceEmpty());
    m_radial->GetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease)();
    EXPECT_TRUE(m_skeletons.store.IsTempTraceEmpty());
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::Linking);
}

TEST_F(SWCToolLinkingTest, DestroyingTheToolAndClosingTheProjectDuringARunIsClean)
{
    auto owned = std::make_shared<SWCManager>();
    m_host->owned = owned;
    m_host->skeletons = owned.get();
    // The store is busy a while, so the run is still on when the tool goes.
    std::promise<void> held;
    std::thread holder([&held, store = owned.get()] {
        std::lock_guard<std::mutex> busy(Access::Mutex(*store));
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    held.get_future().wait();
    m_logic->SetMode(SWCToolLogic::Linking);
    // The project closes: the host forgets its store while the run still holds it.
    m_host->owned.reset();
    m_host->skeletons = nullptr;
    const std::weak_ptr<SWCManager> watched = owned;
    owned.reset();
    EXPECT_FALSE(watched.expired());
    m_tool.reset();
    holder.join();
    EXPECT_TRUE(watched.expired());
}

TEST_F(SWCToolLinkingTest, SnappingPlacesTheNodeOnTheBrightDiscOfThePatchOrPlacesNothing)
{
    ConfigManager::SetIntVariable("assistedTracingCh.L", 2);
    ConfigManager::SetFloatVariable("patchSizeL", 0.4f);
    // No patch renders: no node, and a log line.
    ZvTest::LogCapture log;
    ClickAt({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Graph().vertices.empty());
    EXPECT_FALSE(std::isfinite(m_logic->GetRadius()));
    EXPECT_TRUE(log.Contains("could not be rendered")) << log.Text();
    EXPECT_EQ(m_host->channels.back(), 2);

    // A disc of radius 8 centred at column 384, row 128 of the patch.
    m_host->patch.assign(size_t(SnapAnalysis::kPatchSize) * SnapAnalysis::kPatchSize, 0);
    for (int row = 0; row < SnapAnalysis::kPatchSize; ++row)
        for (int column = 0; column < SnapAnalysis::kPatchSize; ++column)
            if ((column - 384) * (column - 384) + (row - 128) * (row - 128) <= 64)
                m_host->patch[size_t(row) * SnapAnalysis::kPatchSize + size_t(column)] = 200;
    ClickAt({0.0f, 0.0f, 0.0f});
    ConfigManager::SetIntVariable("assistedTracingCh.L", 0);
    ASSERT_EQ(Graph().vertices.size(), 1u);
    // The patch is 0.2 wide ahead of the tip: its column 384 is 0.05 to the right,
    // its row 128 0.05 ahead (along -z).
    const SWCP::Vertex& node = Graph().vertices[0];
    EXPECT_NEAR(node.x, 0.05, 1e-3);
    EXPECT_NEAR(node.y, 0.0, 1e-6);
    EXPECT_NEAR(node.z, -0.05, 1e-3);
    EXPECT_GT(node.radius, 0.0f);
    EXPECT_LT(node.radius, 0.2f * 8.0f / 512.0f * 2.0f);
}

// The helper graph is built while the frames go on: each frame's update returns, the
// hover follows the hand over the skeleton's nodes and the bar shows how far the build
// has come; once the build ends, its message comes once and the bar goes.
TEST_F(SWCToolLinkingTest, FramesGoOnWhileTheHelperGraphIsBuilt)
{
    glm::vec3 a(-20.0f, 0.0f, 0.0f);
    glm::vec3 b(-20.0f, 5.0f, 0.0f);
    const int64_t first = m_skeletons.store.InsertPoint(a, 0.001f, 3);
    const int64_t second = m_skeletons.store.InsertPoint(b, 0.001f, 3);
    m_host->countingPoints.clear();
    for (int i = 0; i < 40; ++i)
        m_host->countingPoints.emplace_back(float(i), 50.0f, 0.0f);
    Gate gate;
    m_skeletons.store.SetHelperGraphProgress([&gate](int64_t done, size_t) {
        if (done == 10)
            gate.Pass();
    });
    m_logic->StartHelperGraph();
    gate.WaitUntilReached();

    TipAt(a);
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), first);
    TipAt(b);
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), second);
    EXPECT_TRUE(m_logic->IsCalculatingNodes());
    ASSERT_FALSE(m_host->progress.empty());
    EXPECT_GT(m_host->progress.back(), 0.0f);
    EXPECT_LT(m_host->progress.back(), 1.0f);
    EXPECT_TRUE(m_host->messages.empty());

    gate.Open();
    m_logic->WaitForBackgroundWork();
    Frame();
    Frame();
    const uint64_t edges = Access::HelperEdges(m_skeletons.store).size();
    ASSERT_GT(edges, 0u);
    EXPECT_EQ(m_host->messages, std::vector<std::string>{SWCToolLogic::CompletionMessage(edges, 40) + " 5000"});
    EXPECT_EQ(m_host->hides, 1);
    m_skeletons.store.SetHelperGraphProgress({});
}

// A path preview searches without the store's lock: while it is held in its search
// the hover changes and the preview is cleared in the frame, and a preview that ends
// after the linking was reset leaves no trace.
TEST_F(SWCToolLinkingTest, APathPreviewHeldInItsSearchHoldsNoFrameAndAfterAResetLeavesNoTrace)
{
    StartLinking();
    TipAt({0.0f, 0.0f, 0.0f});
    Frame();
    PressTrigger();
    ReleaseTrigger();
    ASSERT_EQ(m_logic->GetMode(), SWCToolLogic::LinkTracing);

    // The first search waits at the gate; later ones pass.
    Gate gate;
    std::atomic<int> searches{0};
    m_skeletons.store.SetPathSearchStart([&gate, &searches] {
        if (searches++ == 0)
            gate.Pass();
    });
    TipAt({2.0f, 0.0f, 0.0f});
    Frame();
    ASSERT_EQ(m_logic->GetPathTaskCount(), 1u);
    gate.WaitUntilReached();

    // Away from every node: the hover ends and the preview is cleared.
    TipAt({50.0f, 50.0f, 50.0f});
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), -1);
    TipAt({1.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(m_logic->GetHoveredNode(), 1);
    m_logic->ResetLinking();
    EXPECT_EQ(m_logic->GetMode(), SWCToolLogic::AddNode);

    gate.Open();
    m_logic->WaitForBackgroundWork();
    EXPECT_TRUE(Access::OnTheFlyTrace(m_skeletons.store).empty());
    EXPECT_TRUE(m_skeletons.store.IsTempTraceEmpty());
    m_skeletons.store.SetPathSearchStart({});
}
