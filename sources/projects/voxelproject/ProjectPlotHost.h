#pragma once

#include "foundation/multivariatedata/IPlotHost.h"

#include <cstdint>

class IProjectHost;

// The room and the session of a project's scatter plots, as the project's host
// gives them; neutral without a host.
class ProjectPlotHost final : public MVD::IPlotHost
{
public:
    explicit ProjectPlotHost(IProjectHost* host) : m_host(host) {}

    GeometryRenderer* GetGeometryRenderer() override;
    ObjectScene* GetObjectScene() override;
    ILabelTextureFactory* GetLabelTextureFactory() override;
    void ShareTransform(const glm::mat4& transform) override;
    void ShareAxisIndex(const glm::ivec4& axes) override;
    bool GetSharedTransform(glm::mat4& transform) const override;
    bool GetSharedAxisIndex(glm::ivec4& axes) const override;

    void ShareSource(uint8_t source);
    // The session's plot source; 0 without a session state.
    uint8_t GetSharedSource() const;

private:
    IProjectHost* m_host;
};
