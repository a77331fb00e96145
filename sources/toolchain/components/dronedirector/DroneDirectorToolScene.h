#pragma once

#include "toolchain/components/DefaultToolScene.h"

// The studio camera tool shows the plain controller; its stick is drawn by the logic.
class DroneDirectorToolScene : public DefaultToolScene
{
public:
    using DefaultToolScene::DefaultToolScene;
};
