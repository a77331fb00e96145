#pragma once

#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIEvents.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "virtualdisplay/VirtualDisplayHost.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The application around a display: its own event manager, camera and room placement.
struct FakeDisplayHost : IVirtualDisplayHost
{
    TQ::EventManager* GetDisplayEventManager() const override { return events.get(); }
    const TQ::Camera* GetDisplayCamera() const override { return camera.get(); }
    const TQ::VRWorldTransform* GetDisplayWorldTransform() const override { return world.get(); }

    std::unique_ptr<TQ::EventManager> events = std::make_unique<TQ::EventManager>();
    std::unique_ptr<TQ::Camera> camera = std::make_unique<TQ::Camera>();
    std::unique_ptr<TQ::VRWorldTransform> world = std::make_unique<TQ::VRWorldTransform>();
};

// One pointer event as a GUI receiver on one channel saw it.
struct Received
{
    std::string kind; // "press", "release", "move", "scroll"
    uint64_t channel = 0;
    float x = 0.0f;
    float y = 0.0f;
    int pointer = 0;
};

// A receiver on one channel bit that writes what reaches it into a shared log.
class ChannelRecorder : public TQ::EventReceiver<GUIPointerButtonEvent>,
                        public TQ::EventReceiver<GUIPointerMoveEvent>,
                        public TQ::EventReceiver<GUIScrollEvent>
{
public:
    ChannelRecorder(TQ::EventManager& events, uint64_t channel, std::vector<Received>& log)
        : m_channel(channel), m_log(log)
    {
        events.AddReceiver<GUIPointerButtonEvent>(this, channel);
        events.AddReceiver<GUIPointerMoveEvent>(this, channel);
        events.AddReceiver<GUIScrollEvent>(this, channel);
    }
    void EventReceiver_OnEvent(const GUIPointerButtonEvent& e) override
    {
        m_log.push_back({e.pressed ? "press" : "release", m_channel, 0.0f, 0.0f, e.pointerIndex});
    }
    void EventReceiver_OnEvent(const GUIPointerMoveEvent& e) override
    {
        m_log.push_back({"move", m_channel, e.x, e.y, e.pointerIndex});
    }
    void EventReceiver_OnEvent(const GUIScrollEvent& e) override
    {
        m_log.push_back({"scroll", m_channel, e.delta, 0.0f, e.pointerIndex});
    }

private:
    uint64_t m_channel;
    std::vector<Received>& m_log;
};

struct Ray
{
    glm::vec3 origin;
    glm::vec3 direction;
};

// A display built as Core builds it, at the origin, with recorders on every channel.
class DisplayTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        UseAssetShaders(ZV_ASSETS_DIR);
        TextureManager::GetInstance().SetSearchPath("Textures/");
        Rebuild();
        for (uint64_t channel : VirtualDisplayViews::kChannels)
            m_recorders.push_back(std::make_unique<ChannelRecorder>(*m_host.events, channel, m_log));
    }

    // A fresh display as Core builds it.
    void Rebuild()
    {
        m_display = std::make_unique<VirtualDisplay>();
        m_display->Init(&m_host, nullptr, 2, 2, glm::vec2(1.175f, 0.4f), 0.5f, glm::ivec2(96, 96));
        m_display->SetClock([this] { return m_now; });
    }

    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        m_recorders.clear();
        m_display.reset();
        GLTest::TearDown();
    }

    // The world matrix of a view as the hit test places it.
    glm::mat4 ViewMatrix(int view) const
    {
        const VirtualDisplay& d = *m_display;
        switch (view)
        {
        case VirtualDisplayViews::kPrompt: return d.GetPromptAnchor() * d.GetViewPlacement(VirtualDisplay::kPromptSlot);
        case VirtualDisplayViews::kToolList: return d.GetAnchor() * d.GetViewPlacement(VirtualDisplay::kToolListSlot);
        case VirtualDisplayViews::kWrist: return d.GetWristTransform() * d.GetViewPlacement(VirtualDisplay::kWristSlot);
        default: return d.GetAnchor() * d.GetViewPlacement(view);
        }
    }

    // A ray that meets the view's local point (x, y) head on from `back` metres in front.
    Ray Toward(int view, glm::vec2 local = glm::vec2(0.0f), float back = 1.0f) const
    {
        const glm::mat4 m = ViewMatrix(view);
        const glm::vec3 point = glm::vec3(m * glm::vec4(local, 0.0f, 1.0f));
        const glm::vec3 normal = glm::normalize(glm::vec3(m[2]));
        return {point + back * normal, -normal};
    }

    MenuViewIntersection Hit(const Ray& ray, bool menuOpen = true, int controller = 0, bool flag2 = false)
    {
        return m_display->GetIntersection(ray.origin, ray.direction, controller, menuOpen, flag2);
    }

    // Hides every view, so that a test shows only what it names.
    void HideAll()
    {
        for (int view = 0; view < VirtualDisplayViews::kViewCount; ++view)
            m_display->SetViewVisible(view, false);
    }

    FakeDisplayHost m_host;
    std::unique_ptr<VirtualDisplay> m_display;
    std::vector<Received> m_log;
    std::vector<std::unique_ptr<ChannelRecorder>> m_recorders;
    uint64_t m_now = 1000;
};
} // namespace ZvTest
