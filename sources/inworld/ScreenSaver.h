#pragma once

#include <memory>

class IDisplayViews;

// Puts both hands back on their default tools.
class IDefaultToolSelector
{
public:
    virtual ~IDefaultToolSelector() = default;
    virtual void SelectDefaultTools() = 0;
};

// The exhibit-mode switch, for unattended shows: while it is on the application
// drives the idle behaviour every frame. Frame thread only.
class ScreenSaver
{
public:
    explicit ScreenSaver(IDisplayViews& views);

    // The application hands its toolchain over once it has built it.
    void SetToolchain(std::shared_ptr<IDefaultToolSelector> toolchain) { m_toolchain = std::move(toolchain); }
    // On: the default tools on both hands and views 1 and 4 hidden, every time it is
    // switched on. Off stores the flag only.
    void SetIsExhibitMode(bool on);
    bool GetIsExhibitMode() const { return m_isExhibitMode; }

private:
    IDisplayViews& m_views;
    std::shared_ptr<IDefaultToolSelector> m_toolchain;
    bool m_isExhibitMode = false;
    bool m_loggedNoToolchain = false;
};
