#include "core/Core.h"

#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"

Core::Core() {}

Core::Core(const glm::ivec2&, bool) {}

Core::~Core()
{
    CloseProjects();
}

VoxelProject* Core::GetCurrentProject() const
{
    if (m_attachedProject && m_attachedProject->GetIsCurrent())
        return m_attachedProject;
    return BaseProject::ToVoxelProject(m_project);
}

VoxelProject* Core::GetPreviousProject() const
{
    if (m_attachedProject && !m_attachedProject->GetIsCurrent())
        return m_attachedProject;
    return BaseProject::ToVoxelProject(m_project);
}

bool Core::HasBoundProject() const
{
    return false;
}

void Core::ResetProjectSelection() const {}

void Core::SetProject(BaseProject* project)
{
    CloseProjects();
    m_project = project;
}

void Core::SetAttachedProject(VoxelProject* project)
{
    delete m_attachedProject;
    m_attachedProject = project;
}

void Core::CloseProjects()
{
    delete m_project;
    m_project = nullptr;
    delete m_attachedProject;
    m_attachedProject = nullptr;
}

void Core::LoadFontStyles() {}
