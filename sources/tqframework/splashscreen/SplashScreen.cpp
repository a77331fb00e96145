#include "tqframework/splashscreen/SplashScreen.h"

#include "platform/splashwindow/SplashWindow.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/splashscreen/SplashImage.h"
#include "tqframework/tqfilesystem/FileSystem.h"

namespace
{
// A splash picture is a few megabytes at most.
constexpr size_t kMaxFileSize = 64u << 20;
} // namespace

SplashScreen::SplashScreen()
    : m_window(std::make_unique<TQ::Platform::SplashWindow>())
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile("SplashScreen.png", TQ::IFile::FILE_READ, TQ::Location::Resources);
    if (!file.Valid() || file.GetSize() > kMaxFileSize)
        return;
    SplashImage image;
    if (!DecodeSplashImage(file.ReadAll(), image))
        return;
    m_loaded = m_window->Create(image.width, image.height, image.bgra);
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::Show()
{
    if (!m_loaded || !m_hidden)
        return;
    LogMessage(LogInfo, "Show SplashScreen");
    m_window->Show();
    m_hidden = false;
}

void SplashScreen::Hide()
{
    if (!m_loaded || m_hidden)
        return;
    LogMessage(LogInfo, "Hide SplashScreen");
    m_window->Destroy();
    m_hidden = true;
    // The window is gone: a later Show has nothing to show.
    m_loaded = false;
}
