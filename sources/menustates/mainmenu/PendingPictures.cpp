#include "menustates/mainmenu/PendingPictures.h"

#include <utility>

void PendingPictures::Add(Apply apply)
{
    if (apply)
        m_waiting.push_back(std::move(apply));
}

size_t PendingPictures::ApplyWithin(std::chrono::steady_clock::duration budget)
{
    const auto start = std::chrono::steady_clock::now();
    size_t applied = 0;
    while (!m_waiting.empty() && (applied == 0 || std::chrono::steady_clock::now() - start < budget))
    {
        // Taken off first: a picture may add to the queue while it is applied.
        Apply apply = std::move(m_waiting.front());
        m_waiting.pop_front();
        apply();
        ++applied;
    }
    return applied;
}
