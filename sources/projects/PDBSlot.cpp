#include "projects/PDBSlot.h"

#include "foundation/pdbmanager/PDBManager.h"
#include "projectfileio/metadata/DBAccessor.h"

void PDBSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_manager->InjectDB(db);
}

void PDBSlot::Update(float /*seconds*/, GeometryRenderer& front, BaseProject& project)
{
    m_manager->UpdateSynchronous(&front, &project);
}

void PDBSlot::RefillGeometry(GeometryRenderer& back, BaseProject& project)
{
    m_manager->Update(&back, &project);
}
