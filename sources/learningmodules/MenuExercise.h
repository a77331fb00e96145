#pragma once

#include "learningmodules/IExercise.h"
#include "tqframework/events/EventManager.h"

#include <cstddef>
#include <vector>

// Click through menu entries in order: each expected GUI action must come, gaps are
// allowed.
class MenuExercise final : public IExercise, public TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
public:
    struct MenuEvent
    {
        std::string action;
        std::string argument;
        // "true", "false" or empty (either).
        std::string checked;
        std::string pressed;
        std::string prompt;
    };

    MenuExercise();
    MenuExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points,
                 std::vector<MenuEvent> events);
    ~MenuExercise() override;

    void Update(float dt) override;
    void Init(IExerciseHost* host) override;
    bool GetIsFailable() const override { return false; }
    void Stop() override;
    void Complete() override;

    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override;

    const std::vector<MenuEvent>& GetEvents() const { return m_events; }
    void SetEvents(std::vector<MenuEvent> events) { m_events = std::move(events); }

private:
    // Stops listening to the menus.
    void Detach();

    std::vector<MenuEvent> m_events;
    // The next expected event.
    size_t m_cursor = 0;
    TQ::EventManager* m_eventManager = nullptr;
};
