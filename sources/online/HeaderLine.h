#pragma once

#include <string>
#include <string_view>

namespace WebUtils
{
// Bytes that header lines lose at their ends: controls, space and every byte from 0x80 up.
bool IsHeaderPadding(char byte);

// A raw header line without its padding at either end.
std::string_view TrimHeaderLine(std::string_view line);

// Splits "Name: value" into its field; false for a line without ":" (the status line,
// the empty line that ends the block) and for a line with nothing after the colon.
bool ParseHeaderField(std::string_view line, std::string& name, std::string& value);
} // namespace WebUtils
