#include "toolchain/ComponentTypeIndex.h"

#include <atomic>

namespace ComponentTypeIndexDetail
{
int NextComponentTypeIndex()
{
    static std::atomic<int> s_next{0};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace ComponentTypeIndexDetail
