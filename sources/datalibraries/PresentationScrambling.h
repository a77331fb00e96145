#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstddef>
#include <string>

// A scrambled presentation keeps its header plain, so that lists can show its title
// without the key; every byte after the header is scrambled in place under the key
// that the host sets, and the file keeps its length.
namespace PresentationScrambling
{
// The whole file in a memory file of its size, positioned at 0. Throws
// std::runtime_error when the file cannot be read whole.
TQ::FileHandle CopyToMemory(const TQ::FileHandle& file);

// Scrambles, or unscrambles, the bytes of a memory file from bodyStart to its end.
void ScrambleBody(TQ::FileHandle& copy, size_t bodyStart, const std::string& key);

struct PlainForm
{
    // Where the plain record reads from, positioned at 0: the file itself, or an
    // unscrambled copy of it. Empty when the file is scrambled and there is no key.
    TQ::FileHandle file;
    bool scrambledWithoutKey = false;
};

// Reads the header to learn whether the body is scrambled. A header that does not
// read throws the serialiser's std::runtime_error.
PlainForm OpenPlainForm(const TQ::FileHandle& file, const std::string& key);
} // namespace PresentationScrambling
