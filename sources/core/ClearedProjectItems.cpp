#include "core/ClearedProjectItems.h"

#include "multiplayer/MultiplayerClient.h"

#include <glm/vec4.hpp>

void SendClearedProjectItems(MultiplayerClient& client)
{
    const glm::ivec4 noColors(-1);
    // A lone line feed is the name of no project.
    client.UpdateOpenedProject("\n");
    client.UpdateAttachedProject("\n");
    client.UpdateShaderUniforms("");
    client.UpdateAttachedShaderUniforms("");
    client.UpdateShaderVariant(-1);
    client.UpdateAttachedShaderVariant(-1);
    client.UpdateColorMatrix(noColors);
    client.UpdateAttachedColorMatrix(noColors);
    client.UpdateColorPalette(-1);
    client.UpdateNewColorPalette("");
    client.UpdateAttachedColorPalette(-1);
    client.UpdateNewAttachedColorPalette("");
}
