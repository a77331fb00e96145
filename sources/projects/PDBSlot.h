#pragma once

#include "projects/IProjectManager.h"

#include <memory>

class PDBManager;

// The project's molecular structures as one of its managers: loaded when the
// project's database opens or reloads, rebuilt into the back renderer on a worker
// and labelled in the front renderer every frame.
class PDBSlot final : public IProjectManager
{
public:
    explicit PDBSlot(std::shared_ptr<PDBManager> manager) : m_manager(std::move(manager)) {}
    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;
    void RefillGeometry(GeometryRenderer& back, BaseProject& project) override;

private:
    std::shared_ptr<PDBManager> m_manager;
};
