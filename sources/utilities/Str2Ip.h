#pragma once

#include <cstdint>
#include <string>

// The number of a dotted IPv4 text, first part in the top byte. Consumes the text:
// afterwards it holds what followed the third ".". A missing part repeats the last
// part found.
uint32_t str2ip(std::string& text);
