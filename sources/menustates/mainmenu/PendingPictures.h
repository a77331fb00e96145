#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class TaskManager;

// Pictures whose pixels are ready, waiting for the frame thread to make their
// textures. A texture upload is slow on a software renderer (milliseconds for a
// tile's picture), so a long list's pictures are put in over several frames
// instead of freezing one: each of the pool's drains (one a frame) puts in
// pictures for at most the budget, and a job for the next drain takes the rest.
// The menu owns the queue; its jobs hold it weakly. Frame thread only.
class PendingPictures : public std::enable_shared_from_this<PendingPictures>
{
public:
    using Apply = std::function<void()>;

    PendingPictures(TaskManager& tasks, std::chrono::steady_clock::duration budget);

    // Queues a picture; the next drain of the pool starts putting them in.
    void Add(Apply apply);
    size_t Size() const { return m_waiting.size(); }

private:
    // Runs waiting pictures in the order they arrived until the budget has passed,
    // at least one, so that every picture arrives however slow one is.
    void ApplyWithinBudget();
    void ScheduleDrain();

    TaskManager& m_tasks;
    const std::chrono::steady_clock::duration m_budget;
    std::deque<Apply> m_waiting;
    bool m_drainScheduled = false;
};
