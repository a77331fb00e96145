#pragma once

class IMenuHost;
class MenuState;

// Re-records the world-state key frame that covers the current time, so that the
// key-frame timeline holds a change a menu has just made. Does nothing while key
// frames are inactive or no key frame covers the current time.
void UpdateWorldStateKeyFrame(MenuState& state);
void UpdateWorldStateKeyFrame(IMenuHost& host);
