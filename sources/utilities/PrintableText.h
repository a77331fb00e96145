#pragma once

#include <string>

// A text that came from a peer (a room's name, a lookup's answer) as it may be put on
// a terminal or into a log line: every byte that could steer the terminal or hide
// what follows (control characters, DEL, the C1 controls, bytes that are not UTF-8)
// and the backslash itself are written as \xNN; letters of any script stay as they are.
std::string PrintableText(const std::string& text);
