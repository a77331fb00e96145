#include "learningmodules/PromptExercise.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "learningmodules/IExerciseHost.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <string>
#include <utility>

namespace
{
constexpr const char* kSceneKeyPrefix = "PromptExercise_";
constexpr const char* kButtonText = "Continue";
constexpr const char* kLabelFontStyle = "Medium";
constexpr float kButtonRadius = 0.05f;
constexpr int kPanelPromptMilliseconds = 500;
constexpr float kPanelPromptScale = 0.0003f;
constexpr float kLabelSize = 0.0005f;
constexpr float kIdleSphereScale = 0.8f;
constexpr float kHoveredSphereScale = 0.9f;
const glm::vec4 kIdleSphereColour(0.235f, 0.235f, 0.235f, 0.275f);
const glm::vec4 kHoveredSphereColour(0.0f, 1.0f, 0.0f, 0.275f);

// Each Init draws a fresh number, so two exercises with the same prompt never
// share a key and one's completion cannot take the other's button away.
std::atomic<uint64_t> s_nextSceneKey{0};
} // namespace

PromptExercise::PromptExercise() : IExercise(1) {}

PromptExercise::PromptExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points)
    : IExercise(1, host, std::move(prompt), std::move(explanation), points)
{
}

void PromptExercise::Init(IExerciseHost* host)
{
    InitCommon(host);
    // A second Init replaces the first one's button rather than leaving it behind.
    if (!m_sceneKey.empty())
        RemoveButton();
    m_sceneKey = kSceneKeyPrefix + m_prompt + "#" + std::to_string(++s_nextSceneKey);

    auto button = std::make_shared<InteractiveFixedSphere>();
    button->SetRadius(kButtonRadius);
    button->m_enabled = true;
    // The scene keeps the button while this exercise may already be gone.
    m_alive = std::make_shared<char>(0);
    std::weak_ptr<char> alive = m_alive;
    button->SetOnRelease([this, alive]() {
        if (alive.lock())
            Complete();
    });
    m_button = button;
    if (ObjectScene* scene = host ? host->GetObjectScene() : nullptr)
        scene->Add(m_button, m_sceneKey);
    CreateLabel(kButtonText);
}

void PromptExercise::CreateLabel(const std::string& text)
{
    ILabelTextureFactory* labels = m_host ? m_host->GetLabelTextureFactory() : nullptr;
    if (!labels)
        return;
    // Labels are measured at 72 DPI; the engine's own setting is put back afterwards.
    TextEngine& engine = TextEngine::GetInstance();
    const glm::ivec2 dpi = engine.GetDPI();
    const int32_t style = engine.GetFontStyleIndex(kLabelFontStyle);
    engine.SetDPI(72, 72);
    m_labelSize = engine.MeasureString(text, glm::ivec4(255), style);
    m_label = labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f), style, m_labelSize, true);
    engine.SetDPI(dpi.x, dpi.y);
}

glm::vec3 PromptExercise::ButtonPosition() const
{
    // Below and to the side of the straight-ahead view, in the room's own axes.
    const glm::mat4 world = m_host->GetWorldMatrix();
    const glm::vec3 head = m_host->GetHeadPosition();
    const glm::vec3 side(world[1]);
    const glm::vec3 up(world[2]);
    const float upLength = glm::length(world[2]);
    const glm::vec3 unitUp = upLength > 0.0f ? up / upLength : glm::vec3(0.0f);
    return head + 2.0f * glm::vec3(world[3]) - 0.4f * unitUp - 0.1f * up - 0.125f * side;
}

void PromptExercise::Update(float /*dt*/)
{
    if (!m_host)
        return;
    m_host->ShowMessage(m_prompt, kPanelPromptMilliseconds, kPanelPromptScale);

    const glm::vec3 position = ButtonPosition();
    const bool hovered = m_button && (m_button->m_hovered[0] || m_button->m_hovered[1]);
    if (FlipMenuSphere* spheres = m_host->GetInstancedSpheres())
    {
        const float scale = hovered ? kHoveredSphereScale : kIdleSphereScale;
        glm::mat4 placement = glm::scale(glm::mat4(1.0f), glm::vec3(scale));
        placement[3] = glm::vec4(position, 1.0f);
        spheres->AddInstance(placement, hovered ? kHoveredSphereColour : kIdleSphereColour);
    }
    if (m_button)
        m_button->SetTransform(glm::translate(glm::mat4(1.0f), position));

    GeometryRenderer* renderer = m_host->GetGeometryRenderer();
    if (renderer && m_label)
    {
        renderer->AddVertex(position, kLabelSize, glm::ivec4(255));
        renderer->SetTexture(m_label, m_labelSize, m_labelSize / 2);
        renderer->CommitBillboards();
    }
}

void PromptExercise::Complete()
{
    RemoveButton();
    m_results.earnedPoints = m_points;
    m_completed = true;
}

void PromptExercise::Stop()
{
    RemoveButton();
}

void PromptExercise::RemoveButton()
{
    // The key is this exercise's own: no other exercise's button goes with it.
    if (ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr)
        scene->RemoveAll(m_sceneKey);
}
