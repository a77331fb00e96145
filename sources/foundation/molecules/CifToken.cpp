#include "foundation/molecules/CifToken.h"

const char* CifTokenName(CifToken kind)
{
    // These texts reach users in error messages and are kept exactly as they have
    // always read, spelling included.
    switch (kind)
    {
    case CifToken::StartOfInput: return "Start of intput";
    case CifToken::DataBlock: return "data_ block";
    case CifToken::GlobalKeyword: return "global_ keyword";
    case CifToken::LoopKeyword: return "loop_ keyword";
    case CifToken::SaveFrame: return "save_ frame";
    case CifToken::StopKeyword: return "stop_ keyword";
    case CifToken::DataName: return "data name";
    case CifToken::DataValue: return "data value";
    case CifToken::LeftBracket: return "unquoted left square bracket";
    case CifToken::RightBracket: return "unquoted right square brecket";
    case CifToken::EndOfInput: return "End of input";
    }
    return "unknown token";
}
