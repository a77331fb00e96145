#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

// Pictures whose pixels are ready, waiting for the frame thread to make their
// textures. A texture upload is slow on a software renderer (milliseconds for a
// tile's picture), so a long list's pictures are put in over several frames
// instead of freezing one. Frame thread only.
class PendingPictures
{
public:
    using Apply = std::function<void()>;

    void Add(Apply apply);
    // Runs waiting pictures in the order they arrived until the budget has passed,
    // at least one, so that every picture arrives however slow one is. Returns how
    // many ran.
    size_t ApplyWithin(std::chrono::steady_clock::duration budget);
    void Clear() { m_waiting.clear(); }
    size_t Size() const { return m_waiting.size(); }

private:
    std::deque<Apply> m_waiting;
};
