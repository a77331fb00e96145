#pragma once

namespace ModelNumbers
{
// Reads one number of a model's transform text and moves the cursor past it:
// blanks, an optional sign, digits, an optional fraction and an optional exponent.
// A number that does not start with a digit is 0 and the cursor stops at the
// offending character, so every later number of the same text is 0 too; an
// exponent without digits makes the number 0.
float Parse(const char*& cursor);
// Fills count values from the text in order.
void ParseList(const char* text, float* values, int count);
} // namespace ModelNumbers
