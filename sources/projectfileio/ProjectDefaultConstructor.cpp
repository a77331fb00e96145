#include "projectfileio/Project.h"
#include "projectfileio/ProjectImplStandard.h"

namespace ProjectIO
{
Project::Project() : m_implementation(std::make_shared<ProjectImplStandard>())
{
    m_implementation->SetPointer(m_implementation);
    m_implementation->InitMemoryReservation();
}
} // namespace ProjectIO
