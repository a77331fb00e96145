#pragma once

#include "toolchain/components/DefaultToolScene.h"

// The transformation tool's controller; while registration points are placed, a
// sphere at the tip in the colour of the next point (red first, blue second).
class TransformationToolScene : public DefaultToolScene
{
public:
    explicit TransformationToolScene(Tool* tool) : DefaultToolScene(tool) {}

    void Draw(RenderQueue& queue, const TQ::Camera& camera) override;
};
