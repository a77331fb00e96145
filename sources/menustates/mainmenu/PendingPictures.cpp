#include "menustates/mainmenu/PendingPictures.h"

#include "taskmanager/taskmanager.h"

#include <utility>

PendingPictures::PendingPictures(TaskManager& tasks, std::chrono::steady_clock::duration budget)
    : m_tasks(tasks), m_budget(budget)
{
}

void PendingPictures::Add(Apply apply)
{
    if (!apply)
        return;
    m_waiting.push_back(std::move(apply));
    ScheduleDrain();
}

void PendingPictures::ScheduleDrain()
{
    if (m_drainScheduled)
        return;
    m_drainScheduled = true;
    // A job pushed while the pool drains runs in its next drain, the next frame.
    const std::weak_ptr<PendingPictures> self = weak_from_this();
    m_tasks.PushMainThreadJob(new MainThreadJob([self]() {
        if (const std::shared_ptr<PendingPictures> pictures = self.lock())
            pictures->ApplyWithinBudget();
    }));
}

void PendingPictures::ApplyWithinBudget()
{
    m_drainScheduled = false;
    const auto start = std::chrono::steady_clock::now();
    bool first = true;
    while (!m_waiting.empty() && (first || std::chrono::steady_clock::now() - start < m_budget))
    {
        // Taken off first: a picture may add to the queue while it is applied.
        Apply apply = std::move(m_waiting.front());
        m_waiting.pop_front();
        apply();
        first = false;
    }
    if (!m_waiting.empty())
        ScheduleDrain();
}
