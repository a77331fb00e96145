#pragma once

#include <cstdint>

// The kinds of token in CIF 1.1 text.
enum class CifToken : int32_t
{
    StartOfInput = 0,
    DataBlock = 1,
    GlobalKeyword = 2,
    LoopKeyword = 3,
    SaveFrame = 4,
    StopKeyword = 5,
    DataName = 6,
    DataValue = 7,
    LeftBracket = 8,
    RightBracket = 9,
    EndOfInput = 10,
};

// The kind as error messages name it.
const char* CifTokenName(CifToken kind);
