#pragma once

#include <cstddef>
#include <cstdint>

// Hides bytes from casual reading by XOR with an xorshift128+ keystream. The same
// call with the same key scrambles and unscrambles. It is an obfuscation, not a
// cipher: there is no integrity check and no nonce, and every call starts the
// keystream afresh from the key.

// Keys the generator from the text (without its terminator) and scrambles
// length bytes in place.
void XorScramble(void* data, size_t length, const char* key);
// Keys the generator from two words given by the caller and scrambles length
// bytes in place.
void XorScrambleWithSeeds(void* data, size_t length, uint64_t seedA, uint64_t seedB);
