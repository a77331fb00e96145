#include "projectfileio/Project.h"
#include "projectfileio/ProjectImplImaris.h"
#include "projectfileio/ProjectImplMouselight.h"

namespace ProjectIO
{
namespace
{
Project Wrap(const ProjectImplInterfacePtr& implementation)
{
    implementation->SetPointer(implementation);
    implementation->InitMemoryReservation();
    return Project(implementation);
}
} // namespace

Project Project::CreateImaris()
{
    return Wrap(std::make_shared<ProjectImplImaris>());
}

Project Project::CreateMouselight()
{
    return Wrap(std::make_shared<ProjectImplMouselight>());
}

Project Project::CreateTestProject()
{
    return Project();
}
} // namespace ProjectIO
