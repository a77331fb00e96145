#pragma once

#include "core/CoreSharedAnswers.h"
#include "inworld/ImageRender.h"

class Core;

// What the image panels read of Core: whether a headset is in use and the room's
// geometry renderer.
class CoreImageRenderHost : public IImageRenderHost
{
public:
    explicit CoreImageRenderHost(Core& core) : m_core(core), m_shared(core) {}

    bool IsHeadsetInUse() const override;
    GeometryRenderer* GetGeometryRenderer() const override;

private:
    Core& m_core;
    CoreSharedAnswers m_shared;
};
