#include "presentations/StoredFields.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <limits>
#include <stdexcept>

namespace TQSerialisation
{
int32_t ReadStoredCount(const TQ::FileHandle& file, size_t elementBytes)
{
    const int32_t count = ReadCount(file);
    const size_t remaining = file.GetFile() ? file.GetRemaining() : 0;
    if (elementBytes != 0 && static_cast<size_t>(count) > remaining / elementBytes)
        FailRead(Primitive::Int);
    return count;
}

void WriteStoredCount(const TQ::FileHandle& file, size_t count)
{
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::runtime_error("IO Error. Failed on WriteInt: a list of " + std::to_string(count) +
                                 " elements does not fit its 32-bit count");
    WriteInt(file, static_cast<int32_t>(count));
}

void WriteText(const TQ::FileHandle& file, const std::string& text)
{
    Writer writer(file);
    // Writing leaves the text as it is.
    Transfer(writer, const_cast<std::string&>(text));
}
} // namespace TQSerialisation
