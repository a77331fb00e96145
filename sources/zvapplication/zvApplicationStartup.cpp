#include "zvapplication/zvApplication.h"

#include "core/Core.h"

void zvApplication::SetupFileSystem() {}

int zvApplication::Init()
{
    return 0;
}

void zvApplication::Free()
{
    delete m_core;
    m_core = nullptr;
}
