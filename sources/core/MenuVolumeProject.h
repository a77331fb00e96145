#pragma once

#include "menustates/MenuVolumeProject.h"

class Core;

// The colour and transfer-function menus' view of Core's current volume project.
class MenuVolumeProject : public IMenuVolumeProject
{
public:
    explicit MenuVolumeProject(Core& core) : m_core(core) {}

    int GetChannelCount() const override;
    int GetColorIdForChannel(int channel) const override;
    void SetColorIdForChannel(int channel, int colorId) override;
    TransferFunction* GetTransferFunction() override;
    std::vector<glm::vec4> GetHistogram() const override;
    void CreateHistogram() override;

private:
    Core& m_core;
};
