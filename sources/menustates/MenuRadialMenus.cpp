// The radial menus: the panels drawn for the user's own hands, and the menus of the
// other users of a session (or of a narration's recorded user) on the narration
// display, each shown where its user opened it.

#include "menustates/MenuDisplay.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"

#include "tqframework/camera/FiniteMatrix.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqvr/FakeController.h"

namespace
{
constexpr const char* kRadialMenuFile = "RadialMenu.xml";
// Every section of another user's menu is shown as active.
constexpr int kAllSections = 15;

// A hand of another user in room space: the position from the translation, the
// orientation from the rest.
void PlaceController(TQ::VR::FakeController& controller, const glm::mat4& hand, const TQ::VRWorldTransform& world)
{
    controller.SetPosition(world.InverseTransformPoint(glm::vec3(hand[3])));
    glm::mat4 orientation = hand;
    orientation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    controller.SetTransform(world.InverseTransformMatrix(orientation));
}
} // namespace

void MenuStateMachine::LoadRadialPanels()
{
    m_ownRadialPanels[0].reset(GUILoader::GetInstance().LoadDOC(kRadialMenuFile));
    if (!m_ownRadialPanels[0])
    {
        LogOnce(kRadialMenuFile, "The menu panel \"RadialMenu.xml\" could not be loaded; it is left out");
        m_ownRadialPanels[1].reset();
    }
    else
    {
        m_ownRadialPanels[1].reset(m_ownRadialPanels[0]->CloneTree());
    }
    m_radialPanels[0] = m_ownRadialPanels[0].get();
    m_radialPanels[1] = m_ownRadialPanels[1].get();
}

void MenuStateMachine::SetRadialMenuPanel(GUIElement* panel, bool hand)
{
    const int slot = hand ? 1 : 0;
    m_radialPanels[slot] = panel ? panel : m_ownRadialPanels[slot].get();
}

void MenuStateMachine::ReleaseRadialMenuPanel(const GUIElement* panel)
{
    for (int slot = 0; slot < 2; ++slot)
        if (panel && m_radialPanels[slot] == panel)
            m_radialPanels[slot] = m_ownRadialPanels[slot].get();
}

void MenuStateMachine::SetNarrationDisplay(IMenuDisplay* display)
{
    m_narrationDisplay = display;
    m_leftController = std::make_shared<TQ::VR::FakeController>("left", 0);
    m_leftController->SetIsRightHand(false);
    m_rightController = std::make_shared<TQ::VR::FakeController>("right", 1);
    m_rightController->SetIsRightHand(true);
}

IMenuDisplay* MenuStateMachine::NarrationDisplay()
{
    return m_narrationDisplay ? m_narrationDisplay : m_host.GetNarrationDisplay();
}

void MenuStateMachine::DrawOtherRadialMenus(const TQ::Camera* camera)
{
    const int client = m_host.GetClientState();
    const bool narrationPlays = m_host.GetNarrationPlayerState() == 2;
    if (client != 2 && client != 4 && !narrationPlays)
        return;
    IMenuDisplay* display = NarrationDisplay();
    if (!display || !m_leftController || !m_rightController)
        return;

    const TQ::VRWorldTransform identity;
    const TQ::VRWorldTransform* world = m_host.GetVRWorldTransform();
    if (!world)
        world = &identity;
    const uint32_t leftOpen = m_host.GetSharedRadialMenusOpen(false);
    const uint32_t rightOpen = m_host.GetSharedRadialMenusOpen(true);
    const uint32_t slots = m_host.GetClientSlots();
    const int self = m_host.GetClientUserId();
    const bool leftHand = m_leftController->GetIsRightHand();
    const bool rightHand = m_rightController->GetIsRightHand();

    for (int user = 0; user < kUserSlots; ++user)
    {
        const uint32_t bit = 1u << user;
        const bool otherUser = user != self && (slots & bit) != 0;
        if (!otherUser && !(narrationPlays && user == 0))
            continue;
        const glm::mat4 first = m_host.GetSharedHandTransform(user, 0);
        const glm::mat4 second = m_host.GetSharedHandTransform(user, 1);
        // A peer's record is not trusted to hold numbers.
        if (!TQ::IsFiniteMatrix(first) || !TQ::IsFiniteMatrix(second))
            continue;

        // A menu stays where it opened: the hand is captured only as it opens.
        if ((m_radialOpenBits[0] & bit) == 0 && (leftOpen & bit) != 0)
            m_radialTransforms[0][static_cast<size_t>(user)] = first;
        if ((m_radialOpenBits[1] & bit) == 0 && (rightOpen & bit) != 0)
            m_radialTransforms[1][static_cast<size_t>(user)] = second;
        m_radialOpenBits[0] = (m_radialOpenBits[0] & ~bit) | (leftOpen & bit);
        m_radialOpenBits[1] = (m_radialOpenBits[1] & ~bit) | (rightOpen & bit);

        PlaceController(*m_leftController, first, *world);
        PlaceController(*m_rightController, second, *world);

        const bool leftShown = (leftOpen & bit) != 0;
        const bool rightShown = (rightOpen & bit) != 0;
        m_host.SetNarrationDisplayViewVisible(kOtherRadialLeftView, leftShown);
        m_host.SetNarrationDisplayViewVisible(kOtherRadialRightView, rightShown);
        const int leftSection = leftOpen != 0 ? m_host.GetSharedRadialMenuSelection(user, false) : 0;
        const int rightSection = rightOpen != 0 ? m_host.GetSharedRadialMenuSelection(user, true) : 0;
        if (leftShown)
        {
            display->SetActiveRadialSections(leftHand, kAllSections);
            display->SetSelectedRadial(leftSection, leftHand);
            display->SetRadialTransform(m_radialTransforms[0][static_cast<size_t>(user)], leftHand);
        }
        if (rightShown)
        {
            display->SetActiveRadialSections(rightHand, kAllSections);
            display->SetSelectedRadial(rightSection, rightHand);
            display->SetRadialTransform(m_radialTransforms[1][static_cast<size_t>(user)], rightHand);
        }
        display->SetControllers(m_rightController, m_leftController);
        display->Draw(camera, false, true);
    }
}
