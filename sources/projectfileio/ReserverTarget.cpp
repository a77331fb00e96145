#include "projectfileio/ReserverTarget.h"

#include "projectfileio/ProjectImplInterface.h"

namespace ProjectIO
{
MemoryReserver ReserverTarget::MakeReserver(const std::shared_ptr<ReserverTarget>& target)
{
    return MemoryReserver(
        [target]
        {
            std::lock_guard<std::mutex> lock(target->m_mutex);
            if (target->m_project)
                target->m_project->UpdateCacheSize();
        },
        [target]
        {
            std::lock_guard<std::mutex> lock(target->m_mutex);
            if (target->m_project)
                target->m_project->FreeBlock();
        });
}

void ReserverTarget::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_project = nullptr;
}
} // namespace ProjectIO
