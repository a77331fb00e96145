#include "inworld/Tablet.h"
#include "inworld/TabletHost.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIHistogram.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqmaterials/MaterialFactory.h"

#include "support/GlmExpect.h"
#include "support/ScriptedVRDevice.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using StateSync::WhiteboardStroke;

constexpr uint32_t kEmpty = 0;

// The application around the tablet: a project with a channel count, a multiplayer
// client in a given state, the shared state's strokes, and a TV that keeps what it
// was shown.
struct FakeTabletHost : ITabletHost
{
    TQ::EventManager* GetEventManager() const override { return &events; }
    TQ::IMaterialFactory* GetMaterialFactory() const override { return materials; }
    ObjectScene* GetObjectScene() const override { return &scene; }
    const TQ::VRWorldTransform* GetVRWorldTransform() const override { return &world; }
    const TQ::Camera* GetCamera() const override { return &camera; }

    bool HasProject() const override { return hasProject; }
    int GetChannelCount() const override { return hasProject ? channels : 0; }
    glm::ivec2 GetColocChannels() const override { return colocChannels; }
    void SelectColocChannel(int index, int channel) override { selected.emplace_back(index, channel); }
    void CalculateColoc() override { ++colocRuns; }

    int GetClientState() const override { return clientState; }
    bool IsClientActive() const override { return clientState == 2 || clientState == 3; }
    void SendWhiteboardStroke(const WhiteboardStroke& stroke) override { sentStrokes.push_back(stroke); }
    void SendShouldClearWhiteboard(bool clear) override { sentClears.push_back(clear); }
    std::vector<WhiteboardStroke> GetSharedWhiteboardStrokes() const override { return sharedStrokes; }
    bool GetSharedShouldClearWhiteboard() const override { return sharedClear; }

    bool IsSupplementalImageShown() const override { return supplementalShown; }
    void SetTVDisplayState(int state) override { tvStates.push_back(state); }
    void ShowOnTV(const Raster& picture) override { tvPictures.push_back(picture); }

    mutable TQ::EventManager events;
    mutable ObjectScene scene;
    TQ::VRWorldTransform world;
    TQ::Camera camera;
    TQ::IMaterialFactory* materials = nullptr;
    bool hasProject = true;
    int channels = 3;
    glm::ivec2 colocChannels{0, 1};
    std::vector<std::pair<int, int>> selected;
    int colocRuns = 0;
    int clientState = 0;
    std::vector<WhiteboardStroke> sentStrokes;
    std::vector<bool> sentClears;
    std::vector<WhiteboardStroke> sharedStrokes;
    bool sharedClear = false;
    bool supplementalShown = false;
    std::vector<int> tvStates;
    std::vector<Raster> tvPictures;
};

WhiteboardStroke Stroke(glm::ivec2 from, glm::ivec2 to, glm::ivec4 colour, float radius)
{
    WhiteboardStroke stroke;
    stroke.from[0] = from.x;
    stroke.from[1] = from.y;
    stroke.to[0] = to.x;
    stroke.to[1] = to.y;
    for (int i = 0; i < 4; ++i)
        stroke.color[i] = colour[i];
    stroke.radius = radius;
    return stroke;
}

TQ::BasicEvents::GUIAction Action(const std::string& name, const std::string& argument = "")
{
    TQ::BasicEvents::GUIAction action;
    action.action = name;
    action.argument = argument;
    return action;
}

class TabletTest : public ZvTest::InWorldGLTest
{
protected:
    static constexpr int kW = Tablet::kWhiteboardWidth;
    static constexpr int kH = Tablet::kWhiteboardHeight;
    // The screen of a tablet at the origin with no rotation and scale 1.
    static constexpr float kScreenW = 0.46f - 2.0f * 0.0225f;
    static constexpr float kScreenH = 0.32f - 2.0f * 0.01f;
    static constexpr float kCornerX = 0.0225f;
    static constexpr float kCornerY = 0.01f;

    void SetUp() override
    {
        InWorldGLTest::SetUp();
        m_materials = std::make_unique<MaterialFactory>();
        m_host.materials = m_materials.get();
        ConfigManager::SetIntVariable("avatarColorARGB", int(0xff102030u));
        m_tablet = std::make_unique<Tablet>(m_host);
        m_tablet->Init(glm::ivec2(780, 520), glm::ivec2(72, 72));
        m_tablet->SetIsEnabled(true);
    }

    void TearDown() override
    {
        m_tablet.reset();
        InWorldGLTest::TearDown();
    }

    // A hit on the screen at the position (-1..1 each way) for the controller.
    static MenuViewIntersection Hit(glm::vec2 position, int controller = 0)
    {
        MenuViewIntersection hit;
        hit.distance = 1.0f;
        hit.position = position;
        hit.view = Tablet::kView;
        hit.controller = controller;
        return hit;
    }

    // A ray straight at the screen through its point (u, v) from in front.
    MenuViewIntersection Shoot(float u, float v, bool rightHand = true) const
    {
        return m_tablet->GetIntersection(glm::vec3(kCornerX + u, kCornerY + v, -1.0f), glm::vec3(0.0f, 0.0f, 1.0f),
                                         rightHand);
    }

    std::vector<uint8_t> Board() const { return TexturePixels(*m_tablet->GetWhiteboardTexture()); }
    // Image row y (row 0 is the board's top), as the shader addresses it.
    static uint32_t At(const std::vector<uint8_t>& board, glm::ivec2 pixel) { return PixelAt(board, kW, pixel.x, pixel.y); }
    static size_t PaintedCount(const std::vector<uint8_t>& board)
    {
        size_t count = 0;
        for (size_t i = 0; i < board.size(); i += 4)
            count += (board[i] | board[i + 1] | board[i + 2] | board[i + 3]) != 0;
        return count;
    }

    void ShowWhiteboard()
    {
        m_tablet->OnGUIAction(Action("whiteboardTab"));
        ASSERT_EQ(m_tablet->GetCurrentTab(), "Whiteboard");
    }

    std::string LabelText(const std::string& name) const
    {
        auto* label = dynamic_cast<GUILabel*>(m_tablet->GetGUI()->FindChild(name));
        return label ? label->GetText() : "<missing " + name + ">";
    }

    FakeTabletHost m_host;
    std::unique_ptr<MaterialFactory> m_materials;
    std::unique_ptr<Tablet> m_tablet;
};

const uint32_t kAccent = ZvTest::Rgba(0, 168, 224, 255);

TEST_F(TabletTest, RayMeetsTheScreenWithinItsMarginsFromTheFrontOnly)
{
    constexpr float e = 0.001f;
    constexpr float mx = 0.0225f;
    struct Case
    {
        const char* what;
        float u, v;
        bool hit;
    };
    const Case cases[] = {
        {"centre", 0.5f * kScreenW, 0.5f * kScreenH, true},
        {"inside the left margin", -0.5f * mx + e, 0.1f, true},
        {"past the left margin", -0.5f * mx - e, 0.1f, false},
        {"inside the right margin", kScreenW + 0.5f * mx - e, 0.1f, true},
        {"past the right margin", kScreenW + 0.5f * mx + e, 0.1f, false},
        {"just above the bottom", 0.1f, e, true},
        {"below the bottom", 0.1f, -e, false},
        {"just below the top", 0.1f, kScreenH - e, true},
        {"above the top", 0.1f, kScreenH + e, false},
    };
    for (const Case& c : cases)
    {
        const MenuViewIntersection hit = Shoot(c.u, c.v);
        EXPECT_EQ(hit.IsHit(), c.hit) << c.what;
        if (!c.hit)
        {
            EXPECT_EQ(hit.distance, 0.0f) << c.what;
            EXPECT_EQ(hit.view, 0) << c.what;
            continue;
        }
        EXPECT_NEAR(hit.distance, 1.0f, 1e-5f) << c.what;
        EXPECT_EQ(hit.view, Tablet::kView) << c.what;
        EXPECT_NEAR(hit.position.x, 2.0f * c.u / kScreenW - 1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(hit.position.y, 2.0f * c.v / kScreenH - 1.0f, 1e-4f) << c.what;
    }

    const glm::vec3 centre(kCornerX + 0.2f, kCornerY + 0.15f, 0.0f);
    // From behind, along the screen, and a screen behind the ray's origin.
    EXPECT_FALSE(m_tablet->GetIntersection(centre + glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), true).IsHit());
    EXPECT_FALSE(m_tablet->GetIntersection(centre - glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1e-6f)), true)
                     .IsHit());
    EXPECT_FALSE(m_tablet->GetIntersection(centre + glm::vec3(0, 0, 1), glm::vec3(0, 0, 1), true).IsHit());

    EXPECT_EQ(Shoot(0.2f, 0.15f, true).controller, 0);
    EXPECT_EQ(Shoot(0.2f, 0.15f, false).controller, 1);
}

TEST_F(TabletTest, ControllerRayFollowsThePlacedTabletAndTheHand)
{
    // Turned to face +y, moved and doubled in size.
    glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 0.5f));
    placement = glm::rotate(placement, glm::radians(-90.0f), glm::vec3(1, 0, 0));
    placement = glm::scale(placement, glm::vec3(2.0f));
    m_tablet->SetTransform(placement);
    const glm::vec3 centre = glm::vec3(placement * glm::vec4(kCornerX + 0.5f * kScreenW, kCornerY + 0.5f * kScreenH, 0, 1));

    auto controller = ZvTest::MakeScriptedController();
    controller->SetIsRightHand(false);
    const glm::vec3 normal = glm::normalize(glm::vec3(placement[2]));
    controller->Aim(centre - 3.0f * normal, normal);
    const MenuViewIntersection hit = m_tablet->GetIntersection(controller);
    ASSERT_TRUE(hit.IsHit());
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    ZvTest::ExpectNear(hit.position, glm::vec2(0.0f), 1e-4f);
    EXPECT_EQ(hit.controller, 1);

    controller->SetIsRightHand(true);
    EXPECT_EQ(m_tablet->GetIntersection(controller).controller, 0);
    controller->Aim(centre + 3.0f * normal, normal);
    EXPECT_FALSE(m_tablet->GetIntersection(controller).IsHit());
}

TEST_F(TabletTest, StrokeStartsWithAPointAndJoinsItsMovesInTheAccentColour)
{
    ShowWhiteboard();
    m_tablet->CursorDown(Hit(glm::vec2(0.0f)));
    const glm::ivec2 first = m_tablet->WhiteboardPixel(glm::vec2(-0.5f, 0.0f));
    m_tablet->CursorMove(Hit(glm::vec2(-0.5f, 0.0f)));
    std::vector<uint8_t> board = Board();
    EXPECT_EQ(At(board, first), kAccent);
    // A dot of radius 1: the pixel itself and its four neighbours.
    EXPECT_EQ(PaintedCount(board), 5u);
    EXPECT_EQ(m_tablet->GetLastStrokePoint(), first);

    const glm::ivec2 second = m_tablet->WhiteboardPixel(glm::vec2(0.5f, 0.0f));
    m_tablet->CursorMove(Hit(glm::vec2(0.5f, 0.0f)));
    board = Board();
    EXPECT_EQ(At(board, second), kAccent);
    EXPECT_EQ(At(board, (first + second) / 2), kAccent) << "the moves are joined";
    EXPECT_EQ(At(board, (first + second) / 2 + glm::ivec2(0, 3)), kEmpty) << "beyond the radius";
    EXPECT_EQ(At(board, glm::ivec2(10, 10)), kEmpty);

    // After the release the next stroke starts afresh.
    m_tablet->CursorUp(Hit(glm::vec2(0.5f, 0.0f)));
    EXPECT_EQ(m_tablet->GetDrawingHand(), -1);
    EXPECT_EQ(m_tablet->GetLastStrokePoint(), glm::ivec2(Tablet::kNoStrokePoint));
    const size_t before = PaintedCount(board);
    m_tablet->CursorMove(Hit(glm::vec2(0.5f, 0.5f)));
    EXPECT_EQ(PaintedCount(Board()), before) << "a move without a press draws nothing";
}

TEST_F(TabletTest, OnlyTheDrawingHandOnTheWhiteboardTabDraws)
{
    m_tablet->CursorDown(Hit(glm::vec2(0.0f), 0));
    m_tablet->CursorMove(Hit(glm::vec2(0.0f), 0));
    EXPECT_EQ(PaintedCount(Board()), 0u) << "histogram tab";

    ShowWhiteboard();
    m_tablet->CursorMove(Hit(glm::vec2(0.1f, 0.0f), 1));
    EXPECT_EQ(PaintedCount(Board()), 0u) << "the other hand";
    ZvTest::ExpectNear(m_tablet->GetCursorPosition(1), glm::vec2(780.0f / 520.0f * 0.1f, 0.0f), 1e-5f);
    MenuViewIntersection miss = Hit(glm::vec2(0.2f, 0.0f), 0);
    miss.distance = 0.0f;
    m_tablet->CursorMove(miss);
    EXPECT_EQ(PaintedCount(Board()), 0u) << "a miss";
}

TEST_F(TabletTest, BoardRowsRunDownFromBelowTheTabBar)
{
    EXPECT_EQ(m_tablet->WhiteboardPixel(glm::vec2(0.0f, -1.0f)).y, kH);
    EXPECT_EQ(m_tablet->WhiteboardPixel(glm::vec2(0.0f, 1.0f - 2.0f * 75.0f / 520.0f)).y, 0);
    EXPECT_LT(m_tablet->WhiteboardPixel(glm::vec2(0.0f, 1.0f)).y, 0) << "over the tab bar";
    EXPECT_EQ(m_tablet->WhiteboardPixel(glm::vec2(-1.0f, 0.0f)).x, int(kW * 0.0275f));

    ShowWhiteboard();
    m_tablet->CursorDown(Hit(glm::vec2(0.0f, -1.0f)));
    m_tablet->CursorMove(Hit(glm::vec2(0.0f, -1.0f)));
    const std::vector<uint8_t> board = Board();
    EXPECT_EQ(At(board, glm::ivec2(kW / 2, kH - 1)), kAccent) << "the bottom row";
    EXPECT_EQ(PaintedCount(board), 1u);
}

TEST_F(TabletTest, ClearEmptiesTheBoardOrAsksTheSessionTo)
{
    ShowWhiteboard();
    m_tablet->CursorDown(Hit(glm::vec2(0.0f)));
    m_tablet->CursorMove(Hit(glm::vec2(0.0f)));
    ASSERT_GT(PaintedCount(Board()), 0u);
    m_tablet->OnGUIAction(Action("clearWhiteboard"));
    EXPECT_EQ(PaintedCount(Board()), 0u);
    EXPECT_TRUE(m_host.sentClears.empty());

    m_tablet->CursorMove(Hit(glm::vec2(0.3f, 0.0f)));
    m_host.clientState = 2;
    m_tablet->OnGUIAction(Action("clearWhiteboard"));
    EXPECT_GT(PaintedCount(Board()), 0u) << "joined, the shared state clears";
    EXPECT_EQ(m_host.sentClears, std::vector<bool>{true});
}

TEST_F(TabletTest, JoinedStrokesGoToTheSessionAndShowWhenTheyComeBack)
{
    ShowWhiteboard();
    m_host.clientState = 2;
    m_tablet->CursorDown(Hit(glm::vec2(0.0f)));
    m_tablet->CursorMove(Hit(glm::vec2(0.0f)));
    m_tablet->CursorMove(Hit(glm::vec2(0.2f, 0.1f)));
    EXPECT_EQ(PaintedCount(Board()), 0u) << "nothing drawn locally";
    ASSERT_EQ(m_host.sentStrokes.size(), 2u);
    const WhiteboardStroke& sent = m_host.sentStrokes[1];
    const glm::ivec2 start = m_tablet->WhiteboardPixel(glm::vec2(0.0f));
    const glm::ivec2 end = m_tablet->WhiteboardPixel(glm::vec2(0.2f, 0.1f));
    EXPECT_EQ(glm::ivec2(sent.from[0], sent.from[1]), start);
    EXPECT_EQ(glm::ivec2(sent.to[0], sent.to[1]), end);
    EXPECT_EQ(glm::ivec4(sent.color[0], sent.color[1], sent.color[2], sent.color[3]),
              glm::ivec4(0x10, 0x20, 0x30, 255))
        << "the avatar colour";
    EXPECT_EQ(sent.radius, 1.0f);

    m_host.sharedStrokes = m_host.sentStrokes;
    m_tablet->Update(0.0f);
    std::vector<uint8_t> board = Board();
    EXPECT_EQ(At(board, end), ZvTest::Rgba(0x10, 0x20, 0x30, 255));

    // Every frame on the tab the board goes to the TV, upside down for its rows.
    ASSERT_EQ(m_host.tvPictures.size(), 1u);
    const Raster& tv = m_host.tvPictures.back();
    ASSERT_EQ(tv.GetSize(), glm::ivec3(kW, kH, 1));
    const uint8_t* row = tv.GetScanLinePtr(kH - 1 - end.y, 0, true) + size_t(end.x) * 4;
    EXPECT_EQ(glm::ivec4(row[0], row[1], row[2], row[3]), glm::ivec4(0x10, 0x20, 0x30, 255));

    m_host.sharedStrokes.clear();
    m_host.sharedClear = true;
    m_tablet->Update(0.0f);
    EXPECT_EQ(PaintedCount(Board()), 0u);
    EXPECT_EQ(m_host.sentClears, std::vector<bool>{false}) << "the shared clear is reset";
    EXPECT_EQ(m_host.tvPictures.size(), 2u);

    m_tablet->OnGUIAction(Action("histogramTab"));
    m_tablet->Update(0.0f);
    EXPECT_EQ(m_host.tvPictures.size(), 2u) << "only the whiteboard tab shows on the TV";
}

TEST_F(TabletTest, PeerStrokesAreBoundedBeforeTheyAreDrawn)
{
    const glm::ivec2 size(kW, kH);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float radius;
        float bounded;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{1e30f, 64.0f}, Case{inf, 64.0f}, Case{-3.0f, 0.0f}, Case{nan, 0.0f},
                         Case{-inf, 0.0f}})
        EXPECT_EQ(Tablet::BoundedStroke(Stroke({0, 0}, {0, 0}, {0, 0, 0, 0}, c.radius), size).radius, c.bounded)
            << c.radius;
    const WhiteboardStroke wild =
        Tablet::BoundedStroke(Stroke({-2147483647 - 1, 900000}, {2147483647, -5}, {-1, 256, 511, -256}, 1.0f), size);
    EXPECT_EQ(glm::ivec2(wild.from[0], wild.from[1]), glm::ivec2(0, kH - 1));
    EXPECT_EQ(glm::ivec2(wild.to[0], wild.to[1]), glm::ivec2(kW - 1, 0));
    EXPECT_EQ(glm::ivec4(wild.color[0], wild.color[1], wild.color[2], wild.color[3]), glm::ivec4(255, 0, 255, 0));

    // On the GPU: a huge radius paints no further than the limit.
    ShowWhiteboard();
    m_host.clientState = 2;
    const glm::ivec2 centre(kW / 2, kH / 2);
    m_host.sharedStrokes = {Stroke(centre, centre, {-1, 0, 0, 255}, 1e30f)};
    m_tablet->Update(0.0f);
    const std::vector<uint8_t> board = Board();
    EXPECT_EQ(At(board, centre + glm::ivec2(60, 0)), ZvTest::Rgba(255, 0, 0, 255));
    EXPECT_EQ(At(board, centre + glm::ivec2(70, 0)), kEmpty);
    EXPECT_EQ(At(board, centre + glm::ivec2(0, 70)), kEmpty);
}

TEST_F(TabletTest, SelectingATabShowsItsContentAndBoldsItsLabel)
{
    GUIElement* gui = m_tablet->GetGUI();
    ASSERT_NE(gui, nullptr);
    struct Case
    {
        const char* action;
        const char* tab;
        int mode;
    };
    for (const Case c : {Case{"whiteboardTab", "Whiteboard", 2}, Case{"colocalizationTab", "Colocalization", 1},
                         Case{"histogramTab", "Histogram", 0}})
    {
        m_tablet->OnGUIAction(Action(c.action));
        EXPECT_EQ(m_tablet->GetCurrentTab(), c.tab);
        EXPECT_EQ(m_tablet->GetTabMode(), c.mode);
        for (const char* other : {"Histogram", "Colocalization", "Whiteboard"})
        {
            const bool selected = std::string(other) == c.tab;
            EXPECT_EQ(gui->FindChild(std::string(other) + "Content")->IsVisible(), selected) << c.tab << other;
            EXPECT_EQ(LabelText(std::string(other) + "TabLabel"), selected ? "<b>" + std::string(other) + "</b>" : other)
                << c.tab;
        }
    }
    EXPECT_EQ(m_host.tvStates, (std::vector<int>{0, 0})) << "the histogram and colocalisation tabs free the TV";
    m_host.supplementalShown = true;
    m_tablet->OnGUIAction(Action("histogramTab"));
    EXPECT_EQ(m_host.tvStates.size(), 2u) << "a supplemental image keeps the TV";
}

TEST_F(TabletTest, ColocalizationTabNeedsTwoChannelsAndShowsOnlyTheProjectsChannels)
{
    auto* first = dynamic_cast<GUIRadioButton*>(m_tablet->GetGUI()->FindChild("coloc_1_radio_button"));
    auto* second = dynamic_cast<GUIRadioButton*>(m_tablet->GetGUI()->FindChild("coloc_2_radio_button"));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetItemCount(), 4);

    m_host.channels = 1;
    m_tablet->OnGUIAction(Action("colocalizationTab"));
    EXPECT_EQ(m_tablet->GetCurrentTab(), "Histogram");
    EXPECT_EQ(m_host.colocRuns, 0);

    m_host.channels = 3;
    m_host.colocChannels = glm::ivec2(2, 1);
    m_tablet->OnGUIAction(Action("colocalizationTab"));
    EXPECT_EQ(m_tablet->GetTabMode(), 1);
    EXPECT_EQ(m_host.colocRuns, 1);
    EXPECT_EQ(first->GetSelectedIndex(), 2);
    EXPECT_EQ(second->GetSelectedIndex(), 1);
    for (GUIRadioButton* radio : {first, second})
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(radio->GetChild(i)->IsVisible(), i < 3) << i;

    // Without a project the tab stays and shows no channel.
    m_host.hasProject = false;
    m_tablet->SelectTab("Colocalization");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(first->GetChild(i)->IsVisible()) << i;
}

TEST_F(TabletTest, ChannelChoicesAreWholeNumbersOfTheProjectsChannels)
{
    struct Case
    {
        const char* action;
        const char* argument;
        bool taken;
    };
    const Case cases[] = {
        {"select_coloc_1", "2", true}, {"select_coloc_2", "0", true}, {"select_coloc_1", "3", false},
        {"select_coloc_1", "-1", false}, {"select_coloc_1", "x", false}, {"select_coloc_1", "1x", false},
        {"select_coloc_1", "", false}, {"select_coloc_2", "99999999999999999999", false},
    };
    for (const Case& c : cases)
    {
        m_host.selected.clear();
        m_tablet->OnGUIAction(Action(c.action, c.argument));
        if (c.taken)
            EXPECT_EQ(m_host.selected,
                      (std::vector<std::pair<int, int>>{{std::string(c.action) == "select_coloc_1" ? 0 : 1,
                                                         std::stoi(c.argument)}}))
                << c.argument;
        else
            EXPECT_TRUE(m_host.selected.empty()) << c.argument;
    }
}

TEST_F(TabletTest, ActionsWithoutAProjectAreIgnored)
{
    m_host.hasProject = false;
    for (const char* name : {"whiteboardTab", "colocalizationTab"})
        m_tablet->OnGUIAction(Action(name));
    m_tablet->OnGUIAction(Action("select_coloc_1", "1"));
    EXPECT_EQ(m_tablet->GetCurrentTab(), "Histogram");
    EXPECT_TRUE(m_host.selected.empty());
    EXPECT_TRUE(m_host.tvStates.empty());
}

TEST_F(TabletTest, FigureTexts)
{
    EXPECT_EQ(Tablet::PorosityText(0.12345f), "<b><c#3C3C3C46>POROSITY </c></b> 12.34%");
    EXPECT_EQ(Tablet::PorosityText(std::nanf("")), "<b><c#3C3C3C46>POROSITY </c></b> ");
    EXPECT_EQ(Tablet::AverageIntensityText(12.5f, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f)),
              "<c#ff7f00ff>\xE2\x96\xA0</c>12.500");
    EXPECT_EQ(Tablet::AverageIntensityText(0.0f, glm::vec4(0.0f)), "<c#00000000>\xE2\x96\xA0</c>0.0000");
    EXPECT_EQ(Tablet::AverageIntensityText(-0.5f, glm::vec4(1.0f)), "");
    EXPECT_EQ(Tablet::AverageIntensityText(std::nanf(""), glm::vec4(1.0f)), "");

    m_tablet->UpdateColocalization(glm::vec2(0.5f, 0.03125f));
    EXPECT_EQ(LabelText("coloc_result_1"), "<b><c#e89c38ff>50.00%</c></b> of the 1st channel's volume");
    EXPECT_EQ(LabelText("coloc_result_2"), "<b><c#e89c38ff>3.12%</c></b> of the 2nd channel's volume");
    m_tablet->UpdatePorosity(0.5f);
    EXPECT_EQ(LabelText("PorosityText"), "<b><c#3C3C3C46>POROSITY </c></b> 50.00%");
    glm::mat4 colours(1.0f);
    m_tablet->UpdateAverageIntensity(glm::vec4(1.0f, -1.0f, 2.0f, std::nanf("")), colours);
    EXPECT_EQ(LabelText("AverageIntenText_0"), "<c#ff000000>\xE2\x96\xA0</c>1.0000");
    EXPECT_EQ(LabelText("AverageIntenText_1"), "");
    EXPECT_EQ(LabelText("AverageIntenText_2"), "<c#0000ff00>\xE2\x96\xA0</c>2.0000");
    EXPECT_EQ(LabelText("AverageIntenText_3"), "");

    const std::vector<glm::vec4> bins(256, glm::vec4(0.25f));
    m_tablet->UpdateHistogram(bins, colours);
    auto* histogram = dynamic_cast<GUIHistogram*>(m_tablet->GetGUI()->FindChild("HistogramContent"));
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(histogram->GetHistogram().size(), 256u);
}

TEST_F(TabletTest, ScreenShowsTheStrokeAndTheGrabBoxFollowsTheSwitch)
{
    ShowWhiteboard();
    m_tablet->Update(0.0f);
    EXPECT_TRUE(m_tablet->GetInteractiveObject()->m_enabled);
    m_tablet->CursorDown(Hit(glm::vec2(-0.4f, -0.2f)));
    m_tablet->CursorMove(Hit(glm::vec2(-0.4f, -0.2f)));
    m_tablet->CursorMove(Hit(glm::vec2(0.4f, 0.2f)));
    m_tablet->Update(0.0f);
    // Blending as the application draws its screens.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    m_tablet->PreDrawGUI();
    glDisable(GL_BLEND);

    // The stroke's middle on the screen: the board fills the screen below the tab bar.
    FBO* screen = m_tablet->GetFrameBuffer();
    screen->BindRead();
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, 780, 520);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const glm::ivec2 middle = (m_tablet->WhiteboardPixel(glm::vec2(-0.4f, -0.2f)) +
                               m_tablet->WhiteboardPixel(glm::vec2(0.4f, 0.2f))) /
                              2;
    const int screenRow = 520 - 75 - middle.y - 1;
    const uint32_t pixel = PixelAt(pixels, 780, middle.x, screenRow);
    const int red = int(pixel & 0xffu), green = int((pixel >> 8) & 0xffu), blue = int((pixel >> 16) & 0xffu);
    EXPECT_GT(blue, red + 60) << std::hex << pixel << " is no accent blue";
    EXPECT_GT(green, red + 40) << std::hex << pixel;
    // Far from the stroke the board shows its light background.
    const uint32_t background = PixelAt(pixels, 780, 40, 40);
    for (int shift : {0, 8, 16})
        EXPECT_GT(int((background >> shift) & 0xffu), 150) << std::hex << background;

    m_tablet->SetIsEnabled(false);
    m_tablet->Update(0.0f);
    EXPECT_FALSE(m_tablet->GetInteractiveObject()->m_enabled);
}
} // namespace

namespace
{
// The slate as the application places it, mirrored (its third axis points away from
// the user), drawn by a camera in front of it; a scripted controller draws a stroke
// through the pointing calls the hands make.
TEST_F(TabletTest, AStrokeDrawnWithAControllerShowsOnTheSlateInTheRoom)
{
    m_tablet->SetTransform(glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)));
    ShowWhiteboard();
    m_tablet->Update(0.0f);

    auto controller = ZvTest::MakeScriptedController();
    controller->SetIsRightHand(true);
    const glm::vec3 corner(kCornerX, kCornerY, 0.0f);
    auto aimAt = [&](float u, float v) {
        controller->Aim(corner + glm::vec3(u * kScreenW, v * kScreenH, 0.4f), glm::vec3(0.0f, 0.0f, -1.0f));
        return m_tablet->GetIntersection(controller);
    };
    const MenuViewIntersection press = aimAt(0.2f, 0.3f);
    ASSERT_TRUE(press.IsHit());
    EXPECT_NEAR(press.position.x, -0.6f, 1e-4f) << "x runs to the user's right";
    m_tablet->CursorDown(press);
    for (int step = 0; step <= 20; ++step)
        m_tablet->CursorMove(aimAt(0.2f + 0.03f * float(step), 0.3f + 0.01f * float(step)));
    m_tablet->CursorUp(aimAt(0.8f, 0.5f));

    // The room's TV shows the same stroke.
    m_tablet->Update(0.0f);
    ASSERT_FALSE(m_host.tvPictures.empty());
    const Raster& tv = m_host.tvPictures.back();
    size_t strokeOnTV = 0;
    for (int y = 0; y < kH; ++y)
    {
        const uint8_t* row = tv.GetScanLinePtr(y, 0, true);
        for (int x = 0; x < kW; ++x)
            strokeOnTV += row[4 * x + 2] == 224 && row[4 * x + 3] == 255;
    }
    EXPECT_GT(strokeOnTV, 300u);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    m_tablet->PreDrawGUI();
    glDisable(GL_BLEND);

    constexpr int kSize = 512;
    FBO picture;
    ASSERT_EQ(picture.Init(kSize, kSize, true, true, true, false), 0);
    const glm::vec3 centre = corner + glm::vec3(0.5f * kScreenW, 0.5f * kScreenH, 0.0f);
    m_host.camera.SetNearFar(0.05f, 10.0f);
    m_host.camera.SetPerspective(60.0f, 1.0f);
    m_host.camera.SetPosition(centre + glm::vec3(0.0f, 0.0f, 0.4f));
    m_host.camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    m_host.camera.LookAt(centre);
    m_host.camera.SetFrustum();
    m_host.camera.UpdateMatrices();
    picture.Bind();
    glViewport(0, 0, kSize, kSize);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    m_tablet->NonGUIDraw();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    picture.Unbind();

    // The slate covers the middle of the picture, its light board and the stroke:
    // a run of accent-blue pixels from lower left to upper right of the centre.
    int board = 0, stroke = 0, background = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        background += r > 200 && g < 40 && b > 200;
        board += r > 100 && g > 100 && b > 100 && b < r + 30;
        stroke += b > r + 60 && g > r + 40;
    }
    EXPECT_GT(board, kSize * kSize / 4);
    EXPECT_GT(stroke, 100);
    EXPECT_GT(background, 0) << "the picture shows more than the slate";
}
} // namespace
