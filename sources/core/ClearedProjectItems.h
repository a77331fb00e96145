#pragma once

class MultiplayerClient;

// What a closed project leaves in the session: no opened or attached project, and no
// render settings, shader variant, colour matrix or palette for either, sent in this
// order.
void SendClearedProjectItems(MultiplayerClient& client);
