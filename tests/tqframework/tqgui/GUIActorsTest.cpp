#include "tqframework/tqgui/GUIActorRegistry.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIActors.h"
#include "tqframework/tqgui/GUIButton.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqscene/RenderProxy.h"

#include "GUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZvTest;

namespace
{
class GUIActorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
        GUILoader::GetInstance().SetSearchPath("Menus/");
    }
    void TearDown() override { GUILoader::GetInstance().SetSearchPath(""); }

    static glm::vec4 AsSet(const glm::vec4& srgb)
    {
        RenderProxy reference;
        reference.SetColor(srgb);
        return reference.GetColor();
    }
    static glm::vec4 Variable(const char* name) { return GUILoader::GetInstance().GetColorVariable(name); }
};
} // namespace

TEST_F(GUIActorsTest, HoverEffectsOfEachClass)
{
    struct Case
    {
        const char* name;
        glm::vec2 hoveredSize;
        float hoveredX;
    };
    const Case cases[] = {
        {"SlidingButton", {0.2f, 0.1f}, 0.06f},
        {"HighlightGrowButton", {0.206f, 0.103f}, 0.0f},
        {"VRSelectorButtom", {0.206f, 0.103f}, 0.0f},
        {"NavBarButton", {0.206f, 0.103f}, 0.0f},
        {"TransparentBackgroundButton", {0.206f, 0.103f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<GUIActor> actor = GUIActorRegistry::GetInstance().CreateActor(c.name);
        ASSERT_NE(actor, nullptr) << c.name;
        RenderProxy proxy;
        glm::vec2 size(0.2f, 0.1f);
        float x = 0.0f;
        actor->Apply(&proxy, size, x, false, false);
        EXPECT_EQ(size, glm::vec2(0.2f, 0.1f)) << c.name << " without hover";
        EXPECT_EQ(x, 0.0f) << c.name << " without hover";
        actor->Apply(&proxy, size, x, true, false);
        EXPECT_NEAR(size.x, c.hoveredSize.x, 1e-6f) << c.name;
        EXPECT_NEAR(size.y, c.hoveredSize.y, 1e-6f) << c.name;
        EXPECT_NEAR(x, c.hoveredX, 1e-6f) << c.name;

        // Disabled: no hover effect; a clone is enabled again.
        actor->SetEnabled(false);
        size = glm::vec2(0.2f, 0.1f);
        x = 0.0f;
        actor->Apply(&proxy, size, x, true, false);
        EXPECT_EQ(size, glm::vec2(0.2f, 0.1f)) << c.name;
        EXPECT_EQ(x, 0.0f) << c.name;
        EXPECT_TRUE(actor->Clone()->IsEnabled()) << c.name;
    }
    EXPECT_EQ(GUIActorRegistry::GetInstance().CreateActor("NoSuchActor"), nullptr);
    EXPECT_EQ(GUIActorRegistry::GetInstance().CreateActor("VRSelectorButton"), nullptr) << "the registered name ends in m";
    EXPECT_TRUE(GUIActorRegistry::GetInstance().Find("SlidingButton")->IsEnabled()) << "clones leave the prototype alone";
}

TEST_F(GUIActorsTest, ColourRules)
{
    const glm::vec4 highlight = AsSet(Variable("Button") * 1.25f);
    {
        std::unique_ptr<GUIActor> actor = GUIActorRegistry::GetInstance().CreateActor("NavBarButton");
        RenderProxy proxy;
        glm::vec2 size(0.2f);
        float x = 0.0f;
        actor->Apply(&proxy, size, x, true, false);
        EXPECT_EQ(proxy.GetColor(), highlight);
        actor->Apply(&proxy, size, x, false, false);
        EXPECT_EQ(proxy.GetColor(), highlight) << "the highlight stays after the pointer leaves";
    }
    {
        std::unique_ptr<GUIActor> actor = GUIActorRegistry::GetInstance().CreateActor("TransparentBackgroundButton");
        RenderProxy proxy;
        glm::vec2 size(0.2f);
        float x = 0.0f;
        actor->Apply(&proxy, size, x, false, true);
        EXPECT_EQ(proxy.GetColor(), AsSet(Variable("Button")));
        actor->Apply(&proxy, size, x, false, false);
        EXPECT_EQ(proxy.GetColor(), AsSet(Variable("Transparent")));
        actor->Apply(&proxy, size, x, true, false);
        EXPECT_EQ(proxy.GetColor(), highlight);
        actor->SetEnabled(false);
        actor->Apply(&proxy, size, x, true, true);
        EXPECT_EQ(proxy.GetColor(), AsSet(Variable("Button"))) << "disabled, it still shows its selection";
    }
}

TEST_F(GUIActorsTest, LayoutAppliesTheActorEachFrameWithoutAccumulating)
{
    TQ::EventManager manager;
    GUIElement root;
    FillParent(root);
    auto* button = new GUIButton();
    Place(*button, 0.8f, 0.0f, 0.4f, 0.2f); // centre x 0, half width 0.2
    button->SetNameAndActor("slide", GUIActorRegistry::GetInstance().CreateActor("SlidingButton").release());
    root.AddChild(button);
    root.UpdateLayout(GUISurface(), 0.0f, true);
    root.RegisterEvents(&manager, 1);

    Move(manager, 0.0f, 0.9f);
    for (int frame = 0; frame < 3; ++frame)
    {
        root.UpdateLayout(GUISurface(), 0.016f, true);
        EXPECT_NEAR(button->GetCentre().x, 0.06f, 1e-6f) << frame;
    }
    Move(manager, 0.0f, -0.9f);
    root.UpdateLayout(GUISurface(), 0.016f, true);
    EXPECT_NEAR(button->GetCentre().x, 0.0f, 1e-6f);

    // A copy of the tree carries its own actor.
    std::unique_ptr<GUIElement> copy(root.CloneTree());
    ASSERT_NE(copy->GetChild(0)->GetActor(), nullptr);
    EXPECT_NE(copy->GetChild(0)->GetActor(), button->GetActor());
}
