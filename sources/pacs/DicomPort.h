#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A server's port text as a TCP port: a decimal integer at the start of the text
// (leading white space and a sign allowed, anything after the digits ignored, so
// "104abc" is 104) that lies from 1 to 65535. Nothing for any other text.
std::optional<uint16_t> ReadDicomPort(const std::string& text);
