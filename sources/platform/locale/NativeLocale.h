#pragma once

namespace TQ::Platform
{
// Native narrow text is UTF-8. Makes the C library's character classification
// (LC_CTYPE) use UTF-8 once per process: a UTF-8 setting already in place is kept,
// else the environment's locale is taken if it is UTF-8, else "C.UTF-8". The
// numeric category is never touched, so "%f" keeps its decimal point.
// Returns true when the current character type is UTF-8.
bool EnsureUtf8CharacterLocale();
// The selection itself, done on every call; EnsureUtf8CharacterLocale runs it once.
bool SelectUtf8CharacterLocale();
} // namespace TQ::Platform
