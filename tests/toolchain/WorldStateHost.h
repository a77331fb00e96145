#pragma once

#include "projects/IProjectHost.h"
#include "statesync/WorldState.h"

namespace ZvTest
{
// The application around a project as far as the shared world state goes.
struct WorldStateHost : IProjectHost
{
    explicit WorldStateHost(bool graphics = true) : graphics(graphics) {}
    bool HasGraphics() const override { return graphics; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    StateSync::WorldState world;
    bool graphics;
};
} // namespace ZvTest
