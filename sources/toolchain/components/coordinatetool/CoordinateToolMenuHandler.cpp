#include "toolchain/components/coordinatetool/CoordinateToolMenuHandler.h"

#include "tqframework/tqgui/GUILoader.h"

GUIElement* CoordinateToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    return m_menuRoot;
}
