#pragma once

#include "toolchain/components/mvdtool/IMultivariateToolHost.h"

class Core;
class VoxelProject;

// The multivariate data tool's surroundings in the running application: the Core's
// current and main projects, the main project's sharing, the object scene and the
// event manager. It keeps no project: each call looks it up again.
class CoreMultivariateToolHost final : public IMultivariateToolHost
{
public:
    explicit CoreMultivariateToolHost(Core* core) : m_core(core) {}

    bool HasCurrentProject() const override;
    bool HasMainProject() const override;
    std::shared_ptr<MVD::Visualization> GetPlot(int source) override;
    int GetCurrentSource() const override;
    void CountMaskVolumes() override;
    void ShareSource(uint8_t source) override;
    void ShareTransform(const glm::mat4& transform) override;
    void ShareAxisIndex(const glm::ivec4& axes) override;
    void AddToScene(const InteractiveObjectPtr& object) override;
    void RemoveFromScene(const InteractiveObjectPtr& object) override;
    TQ::EventManager* GetEventManager() override;

private:
    VoxelProject* Main() const;

    Core* m_core = nullptr;
};
