#pragma once

// The views of the user's virtual display, as the in-world objects switch them.
class IDisplayViews
{
public:
    virtual ~IDisplayViews() = default;
    virtual void SetViewVisible(int view, bool visible) = 0;
};
