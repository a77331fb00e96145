#include "tutorial/Tutorial.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/ResourceXml.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include <glm/mat4x4.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const char* const kScriptFile = "Tutorial.xml";

// The label texture the texts are rendered into, and its anchor at the centre.
const glm::ivec2 kLabelSize(900, 300);
const glm::ivec2 kLabelCentre(450, 150);
const int kLabelFontStyle = 3;

TutorialStep ReadStep(const pugi::xml_node& element)
{
    TutorialStep step;
    step.name = element.attribute("name").as_string("");
    step.duration = element.attribute("duration").as_int(0);
    step.text = element.attribute("text").as_string("");
    step.endEvent = element.attribute("endevent").as_string("");
    // A later variable of the same name replaces the earlier one.
    for (const pugi::xml_node variable : element.children("var"))
        step.variables[variable.attribute("name").as_string("")] = variable.attribute("value").as_bool(false);
    return step;
}

// The clock plus the frame time, cut towards zero to whole milliseconds; it stops
// at the ends of its range rather than wrapping after some 24 days.
int32_t AdvanceClock(int32_t clock, float seconds)
{
    const double milliseconds = std::trunc(static_cast<double>(seconds) * 1000.0);
    if (std::isnan(milliseconds))
        return clock;
    const double sum = static_cast<double>(clock) + milliseconds;
    return static_cast<int32_t>(std::clamp(sum, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}
} // namespace

void Tutorial::Init(Core* core)
{
    m_core = core;
    Load();
}

void Tutorial::Load()
{
    pugi::xml_document document;
    const TQ::ResourceXmlResult result = ZV_LOAD_RESOURCE_XML(kScriptFile, document);
    if (result == TQ::ResourceXmlResult::Missing)
        return;
    m_steps.clear();
    m_currentStep = 0;
    // A broken script is cut off at an arbitrary point: no steps rather than some.
    if (result == TQ::ResourceXmlResult::Broken)
        return;
    for (const pugi::xml_node element : document.child("tutorial").children("step"))
        m_steps.push_back(ReadStep(element));
}

void Tutorial::Start()
{
    m_isActive = true;
    m_currentStep = 0;
    m_stepTime = 0;
}

void Tutorial::Update(float dt)
{
    m_stepTime = AdvanceClock(m_stepTime, dt);
    if (!m_isActive)
        return;
    if (m_currentStep < 0 || static_cast<size_t>(m_currentStep) >= m_steps.size())
    {
        End();
        return;
    }

    const TutorialStep& step = m_steps[static_cast<size_t>(m_currentStep)];
    if (!step.text.empty())
        Draw(step.text);
    // The last step ended this way leaves the end of the tutorial to the next update.
    if (step.duration != 0 && m_stepTime > step.duration)
        NextStep();
}

void Tutorial::OnEvent(const std::string& name)
{
    if (!m_isActive || m_currentStep < 0 || static_cast<size_t>(m_currentStep) >= m_steps.size())
        return;
    const TutorialStep& step = m_steps[static_cast<size_t>(m_currentStep)];
    if (step.endEvent.empty() || name != step.endEvent)
        return;
    NextStep();
    if (static_cast<size_t>(m_currentStep) == m_steps.size())
        End();
}

bool Tutorial::GetVar(const std::string& name) const
{
    if (!m_isActive || m_currentStep < 0 || static_cast<size_t>(m_currentStep) >= m_steps.size())
        return false;
    const auto& variables = m_steps[static_cast<size_t>(m_currentStep)].variables;
    const auto found = variables.find(name);
    return found != variables.end() && found->second;
}

void Tutorial::Draw(const std::string& text)
{
    if (!m_labels)
        return;
    glm::ivec2 size = kLabelSize;
    const std::shared_ptr<TQ::Texture> texture = m_labels->GetLabelTexture(
        text, glm::vec4(255.0f), glm::vec4(0.4f, 0.4f, 0.4f, 0.1f), kLabelFontStyle, size, true);

    GeometryRenderer* renderer = m_core ? m_core->GetGeometryRenderer() : nullptr;
    const TQ::VRWorldTransform* world = m_core ? m_core->GetVRWorldTransform() : nullptr;
    if (!renderer || !world)
        return;
    // One unit from the head against the third axis of the world matrix.
    const glm::vec3 position = world->GetHeadPosition() - glm::vec3(world->GetWorldMatrix()[2]);
    renderer->AddOpaqueVertex(position, 0.0012f, glm::ivec3(255));
    renderer->SetTexture(texture, kLabelSize, kLabelCentre);
    renderer->CommitBillboards();
}

void Tutorial::NextStep()
{
    ++m_currentStep;
    m_stepTime = 0;
}

void Tutorial::End()
{
    m_isActive = false;
    m_currentStep = 0;
    m_stepTime = 0;
}
