#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <cerrno>
#include <cstring>

namespace TQ
{
bool IsNoSpaceError(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

std::string WriteErrorText(int error)
{
    if (IsNoSpaceError(error))
        return "no space left on the disk";
    if (error == 0)
        return "the write failed";
    return std::strerror(error);
}
} // namespace TQ
