#include "tqframework/tqfilesystem/WriteErrorText.h"

#include <cerrno>
#include <cstring>

namespace TQ
{
std::string WriteErrorText(int error)
{
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return "no space left on the disk";
    if (error == 0)
        return "the write failed";
    return std::strerror(error);
}
} // namespace TQ
