#pragma once

#include "foundation/countingpointmanager/CountingHost.h"
#include "projects/IProjectManager.h"

#include <memory>

class CountingPointManager;
class CountProofreader;

// The counting store as one of the project's managers: it loads when the project's
// database opens and updates every frame (with the proofreader's display while a
// session runs), and it reaches the session, the world state, the other project's
// proofreader and the volume's view through the project and the project's host.
class CountingPointSlot final : public IProjectManager, public ICountingHost
{
public:
    CountingPointSlot(std::shared_ptr<CountingPointManager> store, std::shared_ptr<CountProofreader> proofreader,
                      BaseProject& project);
    // Leaves the store without a host.
    ~CountingPointSlot() override;
    CountingPointSlot(const CountingPointSlot&) = delete;
    CountingPointSlot& operator=(const CountingPointSlot&) = delete;

    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;

    bool IsClientActive() const override;
    void ShareCountingPoints(const std::vector<CountingPointManager::ColorPoint>& points) override;
    void ShareCountMap(const std::map<int, int>& counts) override;
    void ShareUniqueID(int32_t nextID) override;
    bool GetChangedSharedCounts(std::string& points, std::string& counts, int32_t& nextID) const override;
    CountProofreader* GetCurrentProofreader() override;
    CountProofreader* GetMainProofreader() override;
    CountProofreader* GetProjectProofreader() override { return m_proofreader.get(); }
    ICountRegionBox* GetRegionBox() override;
    bool GetDataBoundingBox(glm::vec3& corner0, glm::vec3& corner1) const override;
    void ShowOnlyBox(const glm::vec3& min, const glm::vec3& max) override;
    void ShowWholeVolume() override;

private:
    std::shared_ptr<CountingPointManager> m_store;
    std::shared_ptr<CountProofreader> m_proofreader;
    BaseProject& m_project;
};

// The proofreader as one of the project's managers: it loads the stored session
// when the project's database opens; the counting slot draws its display.
class CountProofreaderSlot final : public IProjectManager
{
public:
    explicit CountProofreaderSlot(std::shared_ptr<CountProofreader> proofreader)
        : m_proofreader(std::move(proofreader))
    {
    }
    void InjectDB(ProjectIO::DBAccessor& db) override;
    void Update(float /*seconds*/, GeometryRenderer& /*front*/, BaseProject& /*project*/) override {}

private:
    std::shared_ptr<CountProofreader> m_proofreader;
};
