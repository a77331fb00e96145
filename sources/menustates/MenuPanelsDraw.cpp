// Drawing the panels: the user's own into the views of their display, and a
// presenter's mirrored ones, with the presenter's laser beams, into the narration
// display.

#include "menustates/MenuDisplay.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"

#include "configsettings/ConfigManager.h"
#include "sharedconstants/ControllerConstants.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/camera/FiniteMatrix.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace
{
// Hand 0's beam comes from the second transform of the pair, hand 1's from the first.
constexpr int kBeamTransform[2] = {1, 0};
// From this record version on, beams start at the pointer tip and follow the tilted axis.
constexpr int kTiltedBeamVersion = 24;
constexpr float kBeamStart = 0.05f;
constexpr float kBeamSize = 0.002f;
constexpr float kMirrorLayoutStep = 0.1f;
} // namespace

void MenuStateMachine::RenderView(IMenuDisplay& display, int view, GUIElement* document, bool withCursor)
{
    if (!document || !display.IsViewVisible(view))
        return;
    display.Bind(view);
    document->Draw(display.GetProjectionMatrix(view), true);
    TextEngine::GetInstance().Flush();
    if (withCursor)
        display.DrawCursor(view);
    display.UnBind();
}

void MenuStateMachine::RenderPanels()
{
    IMenuDisplay* display = m_host.GetMenuDisplay();
    if (m_states.empty() || !display)
        return;
    if (m_menusOpen || display->IsViewLocked(kToolmenuRightView) || display->IsViewLocked(kToolmenuLeftView))
    {
        if (!m_panelsDrawn)
            display->TrigerFadeOut();
        for (int view = kMenuView; view <= kViewerPodiumView; ++view)
            RenderView(*display, view, GetViewPanel(view));
        m_panelsDrawn = true;
    }
    else
    {
        m_panelsDrawn = false;
    }
    // The radial menus have no pointer of their own.
    RenderView(*display, 9, GetViewPanel(9));
    RenderView(*display, 10, GetViewPanel(10), false);
    RenderView(*display, 11, GetViewPanel(11), false);
    RenderView(*display, kPromptView, m_prompt.get());
    RenderView(*display, kToolListView, m_toolList.get());
    if (m_menusOpen)
        SendMenuPlacement(*display);
}

void MenuStateMachine::SendMenuPlacement(IMenuDisplay& display)
{
    const int client = m_host.GetClientState();
    const int user = m_host.GetClientUserId();
    const bool presenting = client == 2 && user >= 0 && user == (m_host.GetSharedNarrationMenuState() >> 8);
    if (client == 3 || presenting)
        m_host.UpdateNarrationMenuTransform(display.GetHandleObjectTransform());
}

void MenuStateMachine::RenderNarrationPanels()
{
    if (!m_narrationMenu || !m_narrationMenuShown)
    {
        m_narrationPanelsReady = m_narrationMenuShown;
        return;
    }
    if (m_narrationMenuOwner == m_host.GetClientUserId())
        return;
    IMenuDisplay* display = NarrationDisplay();
    if (!display)
        return;

    if (!m_narrationPanelsReady)
    {
        // Out of sight until the presenter's placement is known.
        display->SetHandleObjectTransform(glm::mat4(0.001f));
    }
    else
    {
        display->SetHandleObjectTransform(m_host.GetSharedNarrationMenuTransform());
        DrawPresenterBeams(*display);
    }
    FollowPresenterTools();
    m_narrationPanelsReady = true;

    if (!m_narrationMenu->GetDocument())
    {
        // A menu made before its document could load: made again.
        const uint8_t type = m_narrationMenu->GetType();
        DeleteNarrationMenu();
        SetMenu(static_cast<uint16_t>((m_narrationMenuOwner << 8) | type));
    }

    const float density = display->GetPixelDensity();
    const struct
    {
        int view;
        GUIElement* document;
    } views[] = {
        {kMenuView, m_narrationMenu ? m_narrationMenu->GetDocument() : nullptr},
        {kNavigationBarView, m_navigationBar.get()},
        {kToolbarRightView, m_narrationToolbarRight.get()},
        {kToolbarLeftView, m_narrationToolbarLeft.get()},
        {kToolmenuRightView, m_narrationToolmenuRight.get()},
        {kToolmenuLeftView, m_narrationToolmenuLeft.get()},
        {kToolListView, m_toolList.get()},
    };
    for (const auto& entry : views)
    {
        if (!entry.document || !display->IsViewVisible(entry.view))
            continue;
        GUILayoutContext surface = display->GetSurface(entry.view);
        if (surface.widthPixels > 0 && surface.heightPixels > 0 && density > 0.0f)
        {
            surface.aspect = static_cast<float>(surface.widthPixels) / static_cast<float>(surface.heightPixels);
            surface.pointsPerPixelX = 72.0f / density;
            surface.pointsPerPixelY = 72.0f / density;
            entry.document->UpdateLayout(surface, kMirrorLayoutStep, true);
        }
        RenderView(*display, entry.view, entry.document);
    }
}

void MenuStateMachine::DrawPresenterBeams(IMenuDisplay& display)
{
    if (m_host.IsKeyFrameCapturing() && !ConfigManager::GetBoolVariable("RenderToolsForScreenshot"))
        return;
    const TQ::VRWorldTransform identity;
    const TQ::VRWorldTransform* world = m_host.GetVRWorldTransform();
    if (!world)
        world = &identity;
    const bool tilted = m_host.GetSharedRecordVersion() >= kTiltedBeamVersion;
    const bool menusOpen = ((m_host.GetSharedAreMenusOpen() >> m_narrationMenuOwner) & 1u) != 0;
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("Accent");
    const glm::ivec3 colour(static_cast<int>(accent.r * 255.0f), static_cast<int>(accent.g * 255.0f),
                            static_cast<int>(accent.b * 255.0f));

    for (int hand = 0; hand < 2; ++hand)
    {
        const glm::mat4 controller = m_host.GetSharedHandTransform(m_narrationMenuOwner, kBeamTransform[hand]);
        // A peer's record is not trusted to hold numbers.
        if (!TQ::IsFiniteMatrix(controller))
            continue;
        glm::vec3 origin(controller[3]);
        glm::vec3 direction = -glm::vec3(controller[2]);
        if (tilted)
        {
            const glm::mat3 tilt = ControllerTilt3;
            const glm::mat3 roomRotation(world->InverseTransformMatrix(controller));
            const glm::vec3 roomPosition = world->InverseTransformPoint(origin);
            origin = world->TransformPoint(roomPosition + (roomRotation * tilt) * ControllerTipOffset);
            direction = -glm::column(glm::mat3(controller) * tilt, 2);
        }
        const float distance = display.GetIntersection(origin, direction, hand, menusOpen, true);
        if (distance > 0.0f)
            m_host.DrawLine(origin + kBeamStart * direction, origin + distance * direction, kBeamSize, colour);
    }
}

void MenuStateMachine::FollowPresenterTools()
{
    // Slot 5 holds the tools of hand 1, slot 4 those of hand 0.
    for (const bool hand : {true, false})
    {
        const std::vector<std::string> names = m_host.GetSharedToolNames(hand);
        if (m_narrationMenuOwner < 0 || static_cast<size_t>(m_narrationMenuOwner) >= names.size())
            continue;
        const std::string& name = names[static_cast<size_t>(m_narrationMenuOwner)];
        std::string& shown = m_narrationToolNames[hand ? 1 : 0];
        if (!name.empty() && name != shown)
        {
            shown = name;
            ShowNarrationTool(hand);
        }
    }
}

void MenuStateMachine::NonGUIDraw(const TQ::Camera* camera)
{
    if (m_narrationMenuShown && m_narrationMenuOwner != m_host.GetClientUserId())
        if (IMenuDisplay* display = NarrationDisplay())
            display->Draw(camera, true, true);
    DrawOtherRadialMenus(camera);
}

void MenuStateMachine::DrawStateLayer(const TQ::Camera* camera)
{
    // The bottom state never draws here.
    for (size_t i = m_states.size(); i > 1; --i)
    {
        MenuState& state = *m_states[i - 1];
        if (state.IsSceneLayer())
        {
            state.DrawScene(camera);
            return;
        }
    }
}

void MenuStateMachine::DrawGUI(const TQ::Camera* camera)
{
    IMenuDisplay* display = m_host.GetMenuDisplay();
    if (m_states.empty() || !display)
        return;
    if (m_menusOpen)
        display->Draw(camera, true, false);
    else if (display->HasHandleMenu())
        display->Draw(camera, false, false);
}
