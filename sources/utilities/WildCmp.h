#pragma once

// Wildcard matching of a whole text against a whole pattern.
// WildCmp: "?" takes exactly one character, "*" any run (also the empty one); every
// other character must be equal, case included.
// WildDigit: "*" takes a run of digits (of the user's default locale) only, and "?"
// is an ordinary character.
// The capturing forms report where the star number starIndex (counted from 0 at the
// left) was reached: starEnd at its last reach, starBegin at its first. The caller
// sets starBegin to null before the call.
bool WildCmp(const char* text, const char* pattern);
bool WildCmp(const char* text, const char* pattern, int starIndex, const char*& starBegin, const char*& starEnd);
bool WildDigit(const char* text, const char* pattern);
bool WildDigit(const char* text, const char* pattern, int starIndex, const char*& starBegin, const char*& starEnd);
