#pragma once

#include <optional>
#include <string>
#include <vector>

// The pieces of text between separators. Empty pieces are kept, so n separators
// always give n + 1 pieces (an empty text gives one empty piece).
std::vector<std::string> SplitAt(const std::string& text, char separator);

// A finite float at the start of the field; leading white space is skipped and
// whatever follows the number is ignored.
std::optional<float> ParseFiniteFloat(const std::string& field);

// The text without the white space (space, tab, line breaks, vertical tab, form
// feed) at either end.
std::string TrimWhiteSpace(const std::string& text);
