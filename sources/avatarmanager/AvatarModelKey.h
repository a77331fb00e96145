#pragma once

#include <string>

// The cache file name of a peer's avatar model: the address's last path component up
// to and including its last '.', the version in decimal, then ".glb" ("…/abc.glb", 3
// gives "abc.3.glb"). Both '/' and '\' end a component, so the name never leaves the
// cache folder.
std::string AvatarModelKey(const std::string& address, unsigned version);

// Whether an address may be fetched: only http and https addresses are.
bool IsFetchableAvatarAddress(const std::string& address);
