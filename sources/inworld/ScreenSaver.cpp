#include "inworld/ScreenSaver.h"

#include "inworld/DisplayViews.h"
#include "tqframework/logging/Logging.h"

ScreenSaver::ScreenSaver(IDisplayViews& views) : m_views(views) {}

void ScreenSaver::SetIsExhibitMode(bool on)
{
    m_isExhibitMode = on;
    if (!on)
        return;
    if (m_toolchain)
        m_toolchain->SelectDefaultTools();
    else if (!m_loggedNoToolchain)
    {
        m_loggedNoToolchain = true;
        LogMessage(LogWarning, "Exhibit mode is on before the tools exist; the hands keep their tools");
    }
    m_views.SetViewVisible(1, false);
    m_views.SetViewVisible(4, false);
}
