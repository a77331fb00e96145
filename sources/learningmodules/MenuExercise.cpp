#include "learningmodules/MenuExercise.h"

#include "learningmodules/IExerciseHost.h"

#include <glm/vec3.hpp>

#include <utility>

namespace
{
constexpr int kMenuPromptMilliseconds = 1000;
constexpr float kMenuPromptScale = 0.0002f;
const glm::vec3 kMenuPromptOffset(0.0f, 0.08f, 0.0f);

// An empty criterion accepts any flag; "true" and "false" accept their own state; any
// other text accepts none.
bool FlagMatches(const std::string& expected, bool flag)
{
    if (expected.empty())
        return true;
    if (expected == "true")
        return flag;
    if (expected == "false")
        return !flag;
    return false;
}

bool TextMatches(const std::string& expected, const std::string& actual)
{
    return expected.empty() || expected == actual;
}
} // namespace

MenuExercise::MenuExercise() : IExercise(1) {}

MenuExercise::MenuExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points,
                           std::vector<MenuEvent> events)
    : IExercise(1, host, std::move(prompt), std::move(explanation), points), m_events(std::move(events))
{
}

MenuExercise::~MenuExercise()
{
    Detach();
}

void MenuExercise::Init(IExerciseHost* host)
{
    InitCommon(host);
    m_cursor = 0;
    // Listens from the start of the module, so the user may be ahead of the prompts.
    // Listening again keeps the exercise's place among the receivers.
    TQ::EventManager* events = host ? host->GetEventManager() : nullptr;
    if (events != m_eventManager)
        Detach();
    m_eventManager = events;
    if (m_eventManager)
        m_eventManager->AddReceiver<TQ::BasicEvents::GUIAction>(this, TQ::EventManager::kDefaultMask);
}

void MenuExercise::EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event)
{
    if (m_cursor >= m_events.size())
        return;
    // Events that do not match are ignored: order matters, gaps do not.
    const MenuEvent& expected = m_events[m_cursor];
    if (TextMatches(expected.action, event.action) && TextMatches(expected.argument, event.argument) &&
        FlagMatches(expected.checked, event.checked) && FlagMatches(expected.pressed, event.inProgress))
        ++m_cursor;
}

void MenuExercise::Update(float /*dt*/)
{
    if (m_cursor >= m_events.size())
    {
        Complete();
        return;
    }
    if (m_host)
        m_host->ShowMessage(m_events[m_cursor].prompt, kMenuPromptMilliseconds, kMenuPromptScale, kMenuPromptOffset);
}

void MenuExercise::Complete()
{
    Detach();
    m_results.earnedPoints = m_points;
    m_completed = true;
}

void MenuExercise::Stop()
{
    Detach();
}

void MenuExercise::Detach()
{
    if (m_eventManager)
        m_eventManager->Detach<TQ::BasicEvents::GUIAction>(this);
    m_eventManager = nullptr;
}
