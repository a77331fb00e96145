#pragma once

#include <string>

// Reduces a name taken from a file, a card, a database or a peer to one file-name
// component: separators, drive colons, wildcards and control characters become '_',
// and the names "." and ".." (or one made only of dots) become empty.
std::string SafeFileName(const std::string& name);
