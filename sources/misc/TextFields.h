#pragma once

#include <optional>
#include <string>
#include <vector>

// The pieces of text between separators. Empty pieces are kept, so n separators
// always give n + 1 pieces (an empty text gives one empty piece).
std::vector<std::string> SplitAt(const std::string& text, char separator);

// The non-empty pieces of text between any of the separators: a run of separators
// separates once, and separators at either end give no piece.
std::vector<std::string> SplitDroppingEmpty(const std::string& text, const char* separators);

// A finite float at the start of the field; leading white space is skipped and
// whatever follows the number is ignored.
std::optional<float> ParseFiniteFloat(const std::string& field);

// The text without the white space (space, tab, line breaks, vertical tab, form
// feed) at either end.
std::string TrimWhiteSpace(const std::string& text);

// The text with every CR and LF removed, for text that must stay on one line.
std::string WithoutLineBreaks(const std::string& text);
