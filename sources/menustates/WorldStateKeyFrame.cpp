#include "menustates/WorldStateKeyFrame.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuState.h"

void UpdateWorldStateKeyFrame(MenuState& state)
{
    UpdateWorldStateKeyFrame(state.GetHost());
}

void UpdateWorldStateKeyFrame(IMenuHost& host)
{
    const auto [start, hold] = host.GetWorldStateKeyFrameSpan();
    if (!host.AreKeyFramesActive() || (start == -1 && hold == -1))
        return;
    host.RecordWorldStateKeyFrame(start, hold);
}
