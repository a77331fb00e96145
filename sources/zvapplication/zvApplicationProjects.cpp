#include "zvapplication/zvApplication.h"

bool zvApplication::OpenProjectByPath(std::string, std::string, bool)
{
    return false;
}

void zvApplication::CloseOpenedProject() {}

void zvApplication::OpenProjectList() {}

void zvApplication::OpenHelpMenu() {}

void zvApplication::ToggleVisibleRoom() {}

void zvApplication::OnShow() {}

void zvApplication::OnHotKey(int) {}
