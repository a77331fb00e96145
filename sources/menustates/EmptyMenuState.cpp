#include "menustates/EmptyMenuState.h"

#include "menustates/MenuHost.h"

void EmptyMenuState::Close()
{
    if (!GetHost().IsDemoMode())
        GetHost().ResetVirtualDisplayPosition();
}
