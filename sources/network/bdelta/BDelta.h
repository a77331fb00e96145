#pragma once

#include <cstddef>

// Binary deltas between two byte buffers: the delta rebuilds the new buffer from
// the old one. Its form travels between session peers, so it never changes.
//
// A delta is one kind byte and a body. Kind 10: the new buffer verbatim. Kind 11:
// an edit script of operations, each a header byte n * 4 + op (below 20), n
// big-endian length bytes (none when n is 0: the length is 1) and, for an insert,
// its literal bytes. op 1 copies old bytes, op 2 skips old bytes, op 3 inserts.
//
// Both functions return a block from malloc that the caller frees with free().

// 0 with the delta in *delta and *deltaLength; 1 when memory runs out (null, 0).
// The script is used only when it is strictly smaller than the verbatim form.
int bdelta_create(const unsigned char* oldBytes, size_t oldLength, const unsigned char* newBytes, size_t newLength,
                  unsigned char** delta, size_t* deltaLength);

// 0 with the rebuilt buffer in *output and *outputLength; otherwise null, 0 and
// 1 (out of memory), 2 (malformed delta) or 3 (a copy or skip runs past the end
// of the old buffer).
int bdelta_apply(const unsigned char* oldBytes, size_t oldLength, const unsigned char* delta, size_t deltaLength,
                 unsigned char** output, size_t* outputLength);
