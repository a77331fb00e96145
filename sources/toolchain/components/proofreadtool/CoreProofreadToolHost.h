#pragma once

#include "toolchain/components/proofreadtool/IProofreadToolHost.h"

class BaseProject;
class Core;

// The proofread tool's surroundings in the running application: the Core's main
// project (never the attached one), its camera, the head and the room's renderer,
// looked up again on each call.
class CoreProofreadToolHost final : public IProofreadToolHost
{
public:
    explicit CoreProofreadToolHost(Core* core) : m_core(core) {}

    SWCManager* GetSkeletons() override;
    ITransformation* GetTransformation() override;
    std::string GetProjectName() const override;
    void TeleportToNextNode(SWCManager& store) override;
    GeometryRenderer* GetRenderer() override;
    void ShowMessage(const std::string& text, int milliseconds, float scale) override;

private:
    BaseProject* Project() const;

    Core* m_core = nullptr;
};
