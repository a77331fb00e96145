#pragma once

#include <string>

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(const unsigned char* data, unsigned int length);
// Decodes up to the first "=" or the first character outside the alphabet (white
// space included) and ignores the rest; a final group of two or three characters
// gives one or two bytes, a lone character nothing. The result holds raw bytes.
std::string Base64Decode(const std::string& text);
