#include "network/bdelta/BDeltaScript.h"

#include "network/bdelta/BDeltaBuffer.h"

namespace BDelta
{
bool WriteOperation(Buffer& script, Operation operation, uint32_t length, const unsigned char* literals)
{
    unsigned char lengthBytes = 4;
    if (length == 1)
        lengthBytes = 0;
    else if (length < 0x100)
        lengthBytes = 1;
    else if (length < 0x10000)
        lengthBytes = 2;
    else if (length < 0x1000000)
        lengthBytes = 3;

    unsigned char field[5];
    field[0] = static_cast<unsigned char>(lengthBytes * 4 + static_cast<unsigned char>(operation));
    for (unsigned char i = 0; i < lengthBytes; ++i)
        field[1 + i] = static_cast<unsigned char>(length >> (8 * (lengthBytes - 1 - i)));
    if (!script.Append(field, 1u + lengthBytes))
        return false;
    return operation != Operation::Insert || script.Append(literals, length);
}
} // namespace BDelta
