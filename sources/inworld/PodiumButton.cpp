#include "inworld/PodiumButton.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveObject.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
// Labels are laid out at the GUI's resolution.
constexpr int32_t kPodiumLabelDpi = 72;
const glm::vec4 kPodiumBaseColour(1.0f);

glm::mat4 PodiumRotationOf(const glm::mat4& frame)
{
    glm::mat4 rotation = frame;
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return rotation;
}

glm::vec3 PodiumArcDirection(const glm::mat4& frame, float angleDegrees)
{
    const glm::vec3 axis(frame[2]);
    if (glm::dot(axis, axis) == 0.0f)
        return glm::vec3(frame[0]);
    return glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(angleDegrees), axis) * glm::vec4(glm::vec3(frame[0]), 0.0f));
}
} // namespace

PodiumButton::PodiumButton(ILabelTextureFactory* labels, GeometryRenderer* renderer, SceneNode* model)
    : m_labels(labels), m_renderer(renderer), m_object(std::make_shared<InteractiveFixedSphere>()), m_model(model)
{
    m_object->SetRadius(kObjectRadius);
    m_object->m_enabled = false;
}

PodiumButton::~PodiumButton() = default;

glm::vec3 PodiumButton::ArcPoint(const glm::vec3& podiumPosition, const glm::mat4& frame, float angleDegrees,
                                 float radius, float height)
{
    return podiumPosition + glm::vec3(frame[3]) - kArcBack * glm::vec3(frame[1]) +
           radius * PodiumArcDirection(frame, angleDegrees) + height * glm::vec3(frame[2]);
}

std::shared_ptr<TQ::Texture> PodiumButton::MakeLabel(ILabelTextureFactory* labels, const std::string& text,
                                                     const std::string& style, glm::ivec2& size)
{
    size = glm::ivec2(0);
    if (!labels)
        return nullptr;
    TextEngine& engine = TextEngine::GetInstance();
    const glm::ivec2 savedDpi = engine.GetDPI();
    engine.SetDPI(kPodiumLabelDpi, kPodiumLabelDpi);
    const int32_t styleIndex = engine.GetFontStyleIndex(style);
    if (engine.IsInitialised())
        size = engine.MeasureString(text, glm::ivec4(255), styleIndex);
    std::shared_ptr<TQ::Texture> texture =
        labels->GetLabelTexture(text, glm::vec4(255.0f), glm::vec4(0.0f), styleIndex, size, true);
    engine.SetDPI(savedDpi.x, savedDpi.y);
    return texture;
}

void PodiumButton::DrawLabel(GeometryRenderer& renderer, const std::shared_ptr<TQ::Texture>& texture,
                             const glm::ivec2& size, const glm::vec3& point)
{
    if (!texture)
        return;
    renderer.AddVertex(point, kLabelScale, glm::ivec4(255));
    renderer.SetTexture(texture, size, size / 2);
    renderer.CommitBillboards();
}

void PodiumButton::SetLabel(const std::string& text, const std::string& style)
{
    m_labelText = text;
    m_labelTexture = MakeLabel(m_labels, text, style, m_labelSize);
}

void PodiumButton::SetAction(std::function<void()> action)
{
    m_object->SetOnGrab(std::move(action));
}

void PodiumButton::SetIsVisible(bool visible)
{
    m_isVisible = visible;
    m_object->m_enabled = visible;
}

void PodiumButton::Update(const glm::vec3& podiumPosition)
{
    if (!m_isVisible)
        return;
    glm::vec3 p = ArcPoint(podiumPosition, m_frame, m_placement.x, m_placement.y, 0.0f);
    m_object->m_position = p;
    m_object->m_rotation = glm::mat4(1.0f);
    if (m_isAbsolute)
    {
        m_object->m_position = m_placement;
        m_object->m_rotation = PodiumRotationOf(m_frame);
        p = m_placement;
    }

    if (m_useModel)
    {
        if (m_model)
        {
            glm::mat4 instance = PodiumRotationOf(m_frame);
            instance[3] = glm::vec4(p, 1.0f);
            m_model->GetLocalMatrices().push_back(instance);
            m_model->SetDirty();
            if (SceneNode* cap = m_model->FindChild(kCapNode); cap && !cap->GetProxies().empty())
                cap->GetProxies().front().AddColor(m_color);
            for (const char* name : kBaseNodes)
                if (SceneNode* base = m_model->FindChild(name); base && !base->GetProxies().empty())
                    base->GetProxies().front().AddColor(kPodiumBaseColour);
        }
    }
    else if (m_renderer)
    {
        m_renderer->AddVertex(p, m_sphereSize, glm::ivec4(glm::round(m_color * 255.0f)));
        m_renderer->CommitSpheres();
    }

    if (!m_hasLabel || !m_renderer)
        return;
    const glm::vec3 labelPoint = m_isAbsolute ? m_placement + 0.025f * glm::vec3(m_frame[1]) + glm::vec3(m_frame[3])
                                              : ArcPoint(podiumPosition, m_frame, m_placement.x, m_placement.y,
                                                         kLabelLift);
    DrawLabel(*m_renderer, m_labelTexture, m_labelSize, labelPoint);
}
