// libFuzzer entry point for the ZIP reader: any archive must be read or refused,
// every member it lists must open or be refused, and unzipping must write inside
// the destination only, without reading out of bounds, looping or allocating
// beyond what the archive's own bytes account for.
#include "FuzzSupport.h"

#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include <memory>
#include <string>

namespace
{
// Opens every member below the folder, depth first, up to a bound of the caller's.
void OpenMembers(const TQ::ZipReader& archive, const TQ::ZipReader::Directory& directory, const std::string& prefix,
                 int& budget)
{
    for (const auto& [name, index] : directory.m_files)
    {
        if (--budget < 0)
            return;
        archive.OpenFile(prefix + name);
    }
    for (const auto& [name, subdirectory] : directory.m_subdirectories)
        OpenMembers(archive, subdirectory, prefix + name + "/", budget);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<TQ::MemoryFile>(reinterpret_cast<const char*>(data), size);
    const TQ::ZipReader archive(TQ::FileHandle(bytes, "fuzz.zip"));
    if (const TQ::ZipReader::Directory* root = archive.GetDirectory(""))
    {
        int budget = 64;
        OpenMembers(archive, *root, "", budget);
    }

    const boost::filesystem::path outside = ZvFuzz::Scratch() / "unzip";
    const boost::filesystem::path destination = outside / "inside";
    boost::system::error_code ignored;
    boost::filesystem::remove_all(outside, ignored);
    archive.UnzipTo(destination);
    // Whatever the member names say, nothing lands beside the destination.
    for (boost::filesystem::directory_iterator it(outside, ignored), end; !ignored && it != end; it.increment(ignored))
        if (it->path() != destination)
            __builtin_trap();
    for (boost::filesystem::directory_iterator it(ZvFuzz::Scratch(), ignored), end; !ignored && it != end;
         it.increment(ignored))
        if (it->path() != outside)
            __builtin_trap();
    return 0;
}
