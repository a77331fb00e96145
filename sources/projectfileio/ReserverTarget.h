#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"

#include <memory>
#include <mutex>

namespace ProjectIO
{
class ProjectImplInterface;

// What a project's memory budget reaches through its two callbacks: the project's
// UpdateCacheSize before every reservation and its FreeBlock while a reservation
// does not fit. Rasters keep the budget alive after the project is gone, so the
// project detaches itself on destruction; a detached target does nothing.
class ReserverTarget
{
public:
    explicit ReserverTarget(ProjectImplInterface* project) : m_project(project) {}

    // A new budget whose callbacks reach the project while it is attached.
    static MemoryReserver MakeReserver(const std::shared_ptr<ReserverTarget>& target);
    // Waits for a callback that is running, then stops reaching the project.
    void Detach();

private:
    std::mutex m_mutex;
    ProjectImplInterface* m_project = nullptr;
};
} // namespace ProjectIO
