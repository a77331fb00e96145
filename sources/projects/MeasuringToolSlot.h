#pragma once

#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "projects/IProjectManager.h"

#include <memory>

class MeasuringToolManager;

// The measurement store as one of the project's managers: it loads when the
// project's database opens and updates every frame, and it reaches the session,
// the world state and the room through the project and the project's host.
class MeasuringToolSlot final : public IProjectManager, public IMeasurementHost
{
public:
    MeasuringToolSlot(std::shared_ptr<MeasuringToolManager> store, BaseProject& project);
    // Takes the store's labels and scale bar out of the room and leaves it without a host.
    ~MeasuringToolSlot() override;
    MeasuringToolSlot(const MeasuringToolSlot&) = delete;
    MeasuringToolSlot& operator=(const MeasuringToolSlot&) = delete;

    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;

    bool IsClientActive() const override;
    bool IsSessionConnected() const override;
    bool IsNarrating() const override;
    bool IsCurrentProject() const override;
    bool GetPlacement(MeasurementPlacement& placement) const override;
    bool GetChangedSharedLists(std::string& angles, std::string& lengths) const override;
    void ShareAngles(const std::vector<MeasurementAngle>& angles) override;
    void ShareLengths(const std::vector<std::vector<MeasurementAnchor>>& measurements) override;
    ObjectScene* GetObjectScene() override;
    ILabelTextureFactory* GetLabelTextureFactory() override;

private:
    std::shared_ptr<MeasuringToolManager> m_store;
    BaseProject& m_project;
};
