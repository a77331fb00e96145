#pragma once

#include <memory>

namespace TQ::Platform
{
class SplashWindow;
}

// The picture "SplashScreen.png" from the resources, shown without a border in
// the middle of the primary monitor while the engine starts. Without the picture
// (or a display) nothing shows and start-up goes on.
class SplashScreen
{
public:
    SplashScreen();
    ~SplashScreen();

    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    void Show();
    // Closes the window for good.
    void Hide();

    bool IsLoaded() const { return m_loaded; }
    bool IsHidden() const { return m_hidden; }

private:
    bool m_loaded = false;
    bool m_hidden = true;
    std::unique_ptr<TQ::Platform::SplashWindow> m_window;
};
