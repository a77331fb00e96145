#pragma once

#include "toolchain/ToolchainServices.h"

class Core;

// The tools' geometry sharing answered by Core's user geometry sync, looked up on
// every call; nothing is shared while Core has none.
class CoreGeometrySharing final : public IToolchainGeometrySharing
{
public:
    explicit CoreGeometrySharing(const Core& core) : m_core(core) {}

    void SharePoints(const GeometryRenderer& renderer) override;
    void ShareLines(const GeometryRenderer& renderer) override;
    void ShareSpheres(const GeometryRenderer& renderer) override;
    void ShareCylinders(const GeometryRenderer& renderer) override;

private:
    const Core& m_core;
};
