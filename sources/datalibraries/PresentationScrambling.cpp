#include "datalibraries/PresentationScrambling.h"

#include "presentations/PresentationSerialisation.h"
#include "tqframework/XorScramble.h"
#include "tqframework/tqfilesystem/MemoryFile.h"

#include <memory>
#include <stdexcept>

namespace PresentationScrambling
{
TQ::FileHandle CopyToMemory(const TQ::FileHandle& file)
{
    const size_t size = file.GetSize();
    TQ::FileHandle copy(std::make_shared<TQ::MemoryFile>(nullptr, size), file.GetPath());
    file.Seek(0);
    if (size > 0 && !file.Read(copy.GetPointer(), size))
        throw std::runtime_error("the file " + file.GetPath().string() + " cannot be read whole");
    copy.Seek(0);
    return copy;
}

void ScrambleBody(TQ::FileHandle& copy, size_t bodyStart, const std::string& key)
{
    const size_t size = copy.GetSize();
    if (bodyStart < size)
        XorScramble(copy.GetPointer() + bodyStart, size - bodyStart, key.c_str());
}

PlainForm OpenPlainForm(const TQ::FileHandle& file, const std::string& key)
{
    PresentationFile::PresentationFileHeader header;
    file.Seek(0);
    TQSerialisation::ReadPresentationHeader(file, header);
    const size_t bodyStart = file.Tell();
    file.Seek(0);
    PlainForm plain;
    if (!header.IsEncrypted())
    {
        plain.file = file;
        return plain;
    }
    if (key.empty())
    {
        plain.scrambledWithoutKey = true;
        return plain;
    }
    plain.file = CopyToMemory(file);
    ScrambleBody(plain.file, bodyStart, key);
    plain.file.Seek(0);
    return plain;
}
} // namespace PresentationScrambling
