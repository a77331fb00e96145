#pragma once

#include "tqframework/tqassert.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace ProjectIO
{
// Least-recently-used order of cached blocks or bricks: a binary min-heap of ids
// keyed by last-use stamps that the owner keeps in its own array, indexed by id.
// The owner rewrites stamps without telling the heap, so it calls Rebuild before
// taking the minimum. Push locks the heap's mutex; every other operation expects
// the caller to hold it.
class MinHeap
{
public:
    MinHeap() = default;
    explicit MinHeap(const std::vector<uint64_t>* values) : m_values(values) {}

    MinHeap(const MinHeap&) = delete;
    MinHeap& operator=(const MinHeap&) = delete;

    // Binds the heap to the stamps it orders by.
    void SetValues(const std::vector<uint64_t>* keys) { m_values = keys; }
    std::mutex& GetMutex() { return m_mutex; }

    void Push(uint64_t x)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool known = m_values && x < m_values->size();
        ZVASSERT(known, "Invalid position");
        if (!known)
            return;
        m_heap.push_back(x);
        SiftUp(m_heap.size() - 1);
    }

    void SiftDown(size_t position)
    {
        const size_t n = m_heap.size();
        while (true)
        {
            size_t smallest = position;
            const size_t left = 2 * position + 1;
            const size_t right = left + 1;
            // Strict comparisons: the parent wins ties, and the left child wins a tie
            // with the right one.
            if (left < n && Key(left) < Key(smallest))
                smallest = left;
            if (right < n && Key(right) < Key(smallest))
                smallest = right;
            if (smallest == position)
                return;
            std::swap(m_heap[position], m_heap[smallest]);
            position = smallest;
        }
    }

    void SiftUp(size_t position)
    {
        while (position > 0)
        {
            const size_t parent = (position - 1) / 2;
            if (!(Key(position) < Key(parent)))
                return;
            std::swap(m_heap[position], m_heap[parent]);
            position = parent;
        }
    }

    void Rebuild()
    {
        for (size_t i = m_heap.size() / 2; i-- > 0;)
            SiftDown(i);
    }

    // The id with the smallest stamp; the heap must not be empty.
    uint64_t Top() const { return m_heap.front(); }

    void Pop()
    {
        if (m_heap.empty())
            return;
        m_heap.front() = m_heap.back();
        m_heap.pop_back();
        if (m_heap.size() >= 2)
            SiftDown(0);
    }

    bool Empty() const { return m_heap.empty(); }
    size_t Size() const { return m_heap.size(); }
    void Clear() { m_heap.clear(); }

private:
    uint64_t Key(size_t position) const { return (*m_values)[m_heap[position]]; }

    std::vector<uint64_t> m_heap;
    const std::vector<uint64_t>* m_values = nullptr;
    std::mutex m_mutex;
};
} // namespace ProjectIO
