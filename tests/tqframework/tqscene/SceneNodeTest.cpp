#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace
{
glm::mat4 Translation(float x, float y, float z)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}

// root -> a -> a1, root -> b; each node one proxy whose radius names it.
struct Tree
{
    Tree()
    {
        root = std::make_unique<SceneNode>("root", false);
        a = new SceneNode("a", root.get());
        a1 = new SceneNode("a1", root.get());
        b = new SceneNode("b", root.get());
        root->AddChild(a);
        a->AddChild(a1);
        root->AddChild(b);
        float tag = 0.0f;
        for (SceneNode* node : {root.get(), a, a1, b})
        {
            RenderProxy proxy;
            proxy.SetRadius(tag++);
            node->GetProxies().push_back(proxy);
        }
    }
    std::unique_ptr<SceneNode> root;
    SceneNode* a;
    SceneNode* a1;
    SceneNode* b;
};

std::vector<float> QueuedTags(const RenderQueue& queue)
{
    std::vector<float> tags;
    for (const RenderProxy& proxy : queue.GetQueued())
        tags.push_back(proxy.GetRadius());
    return tags;
}
} // namespace

TEST(RenderProxyTest, ColoursAreStoredLinear)
{
    RenderProxy proxy;
    const glm::vec4 stored = proxy.SetColor(glm::vec4(0.5f));
    EXPECT_NEAR(stored.r, 0.2176f, 1e-3f);
    EXPECT_NEAR(stored.b, 0.2176f, 1e-3f);
    EXPECT_FLOAT_EQ(stored.a, 0.5f);
    EXPECT_EQ(proxy.GetColor(), stored);

    proxy.AddColor(glm::vec4(1.0f, 0.0f, 1.0f, 0.25f));
    ASSERT_EQ(proxy.GetColors().size(), 2u);
    EXPECT_EQ(proxy.GetColors()[1], glm::vec4(1.0f, 0.0f, 1.0f, 0.25f));
    proxy.SetColor(glm::vec4(1.0f));
    EXPECT_EQ(proxy.GetColors().size(), 1u);
    proxy.ClearColors();
    EXPECT_EQ(proxy.GetColor(), glm::vec4(0.0f));
}

TEST(RenderProxyTest, WorldMatrixAtReplacesOrAppends)
{
    RenderProxy proxy;
    proxy.SetWorldMatrixAt(Translation(1, 0, 0), 0);
    proxy.SetWorldMatrixAt(Translation(2, 0, 0), 5);
    ASSERT_EQ(proxy.GetWorldMatrices().size(), 2u);
    EXPECT_EQ(proxy.GetWorldMatrices()[0], Translation(1, 0, 0));
    EXPECT_EQ(proxy.GetWorldMatrices()[1], Translation(2, 0, 0));
    proxy.SetWorldMatrix(Translation(3, 0, 0));
    EXPECT_EQ(proxy.GetWorldMatrices().size(), 1u);
}

TEST(SceneNodeTest, WorldMatricesFollowTheRootAfterSetDirty)
{
    Tree tree;
    tree.root->SetLocalMatrix(Translation(1, 0, 0));
    tree.a->SetLocalMatrix(Translation(0, 2, 0));
    tree.a1->SetLocalMatrix(Translation(0, 0, 3));

    // A dirty root gives its local matrix and stays dirty.
    EXPECT_EQ(tree.root->GetWorldMatrix(), Translation(1, 0, 0));
    EXPECT_TRUE(tree.root->IsDirty());
    EXPECT_EQ(tree.a1->GetWorldMatrix(), Translation(1, 2, 3));
    EXPECT_FALSE(tree.a1->IsDirty());

    // Cached until marked dirty.
    tree.root->SetLocalMatrix(Translation(10, 0, 0));
    EXPECT_EQ(tree.a1->GetWorldMatrix(), Translation(1, 2, 3));
    tree.root->SetDirty();
    EXPECT_EQ(tree.a1->GetWorldMatrix(), Translation(10, 2, 3));
}

TEST(SceneNodeTest, MovingASubtreeUpdatesParentsAndRoots)
{
    Tree tree;
    SceneNode other("other", false);
    other.AddChild(tree.a);
    EXPECT_EQ(tree.root->GetChildCount(), 1);
    EXPECT_EQ(tree.root->GetChild(0), tree.b);
    EXPECT_EQ(tree.a->GetParent(), &other);
    EXPECT_EQ(tree.a->GetRoot(), &other);
    EXPECT_EQ(tree.a1->GetRoot(), &other);
    EXPECT_EQ(other.GetChild(1), nullptr);

    EXPECT_EQ(other.FindChild("other"), &other);
    EXPECT_EQ(other.FindChild("a1"), tree.a1);
    EXPECT_EQ(tree.root->FindChild("a1"), nullptr);

    // A node cannot be moved under its own subtree.
    tree.a1->AddChild(tree.a);
    EXPECT_EQ(tree.a->GetParent(), &other);
}

TEST(SceneNodeTest, ReleaseFlagPassesDownOnlyWhenSet)
{
    Tree tree;
    tree.a->SetReleaseCpuData(true);
    EXPECT_TRUE(tree.a1->GetReleaseCpuData());
    EXPECT_FALSE(tree.b->GetReleaseCpuData());
    tree.a->SetReleaseCpuData(false);
    EXPECT_FALSE(tree.a->GetReleaseCpuData());
    EXPECT_TRUE(tree.a1->GetReleaseCpuData());
}

TEST(SceneNodeTest, DeletingAChildLeavesNoDanglingEntry)
{
    Tree tree;
    delete tree.a;
    ASSERT_EQ(tree.root->GetChildCount(), 1);
    EXPECT_EQ(tree.root->GetChild(0), tree.b);
}

TEST(RenderQueueTest, AddSkipsInvisibleChildrenButNotTheNodePassedIn)
{
    Tree tree;
    RenderQueue queue;
    tree.a->SetVisible(false);
    queue.Add(tree.root.get());
    EXPECT_EQ(QueuedTags(queue), (std::vector<float>{0, 3}));

    queue.Clear();
    queue.Add(tree.a);
    EXPECT_EQ(QueuedTags(queue), (std::vector<float>{1, 2}));
}

TEST(RenderQueueTest, QueuedCopiesCarryTheNodeWorldMatrixOncePerLocalMatrix)
{
    Tree tree;
    tree.a->SetLocalMatrix(Translation(0, 1, 0));
    RenderQueue queue;
    queue.Add(tree.a);
    ASSERT_EQ(queue.GetQueued()[0].GetWorldMatrices().size(), 1u);
    EXPECT_EQ(queue.GetQueued()[0].GetWorldMatrices()[0], Translation(0, 1, 0));

    queue.Clear();
    tree.a->GetLocalMatrices().push_back(Translation(5, 5, 5));
    tree.a->GetLocalMatrices().push_back(Translation(6, 6, 6));
    tree.a->SetDirty();
    queue.Add(tree.a);
    const std::vector<glm::mat4>& worlds = queue.GetQueued()[0].GetWorldMatrices();
    ASSERT_EQ(worlds.size(), 3u);
    for (const glm::mat4& world : worlds)
        EXPECT_EQ(world, Translation(0, 1, 0));
    // The proxy in the tree is not touched.
    EXPECT_EQ(tree.a->GetProxies()[0].GetWorldMatrices().size(), 1u);
}
