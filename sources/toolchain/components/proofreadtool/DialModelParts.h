#pragma once

#include "toolchain/components/TouchpadDial.h"

class SceneNode;

// The controller-model parts that show a two-ring dial: "arrow" tips over as the
// rings switch and "trackpad" turns with the active ring. Shared by the skeleton
// tools' scenes.
class DialModelParts
{
public:
    // Looks the parts up under the model's root (null for none).
    void Find(SceneNode* root);
    void Pose(const TouchpadDial<2>& dial);

private:
    SceneNode* m_trackpad = nullptr;
    SceneNode* m_arrow = nullptr;
};
