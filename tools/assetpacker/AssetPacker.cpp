// Packs the asset folder into the resource archive "data.tq": every folder as a
// directory entry (parents first), every file LZ4-compressed and scrambled with the
// resource archive key. Further files can be named on the command line. The archive
// is read back and compared before it replaces the previous one. A named file gets
// the directory entries of its folders that the asset folder did not give.
//
// Usage: zv_assetpacker <output> <asset folder> [<member name> <file>]...

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fs = boost::filesystem;
using namespace TQ;

namespace
{
void PrintLog(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
}

struct Member
{
    std::string name; // ends in "/" for folders
    fs::path source;
};

void Collect(const fs::path& root, const fs::path& folder, std::vector<Member>& members)
{
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries)
    {
        const std::string name = fs::relative(entry, root).generic_string();
        if (fs::is_directory(entry))
        {
            members.push_back({name + "/", {}});
            Collect(root, entry, members);
        }
        else if (fs::is_regular_file(entry))
        {
            members.push_back({name, entry});
        }
    }
}

// A file named on the command line, after the folders on its way that the archive
// does not hold yet.
bool AddNamed(const std::string& name, const fs::path& source, std::vector<Member>& members)
{
    if (name.empty())
        return false;
    for (size_t slash = name.find('/'); slash != std::string::npos && slash + 1 < name.size();
         slash = name.find('/', slash + 1))
    {
        const std::string folder = name.substr(0, slash + 1);
        const bool known = std::any_of(members.begin(), members.end(),
                                       [&](const Member& member) { return member.name == folder; });
        if (!known)
            members.push_back({folder, {}});
    }
    if (name.back() != '/' ||
        std::none_of(members.begin(), members.end(), [&](const Member& member) { return member.name == name; }))
        members.push_back({name, source});
    return true;
}

FileHandle OpenDisk(const fs::path& path, IFile::MODE mode)
{
    return FileHandle(std::make_shared<DiskFile>(path, mode), path);
}

bool SameContent(const FileHandle& member, const fs::path& source)
{
    const FileHandle original = OpenDisk(source, IFile::FILE_READ);
    if (!member.Valid() || !original.Valid() || member.GetSize() != original.GetSize())
        return false;
    std::vector<char> bytes(original.GetSize());
    return bytes.empty() ||
           (original.Read(bytes.data(), bytes.size()) &&
            std::memcmp(bytes.data(), member.GetPointerConst(), bytes.size()) == 0);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (argc - 3) % 2 != 0)
    {
        std::fprintf(stderr, "usage: %s <output> <asset folder> [<member name> <file>]...\n", argv[0]);
        return 2;
    }
    SetLoggingFunc(PrintLog);
    const fs::path output = argv[1];
    const fs::path assets = argv[2];
    const fs::path temporary = output.string() + ".tmp";
    const std::string key = GetResourceArchiveKey();

    std::vector<Member> members;
    if (fs::is_directory(assets))
        Collect(assets, assets, members);
    for (int i = 3; i + 1 < argc; i += 2)
    {
        if (!AddNamed(argv[i], argv[i + 1], members))
        {
            std::fprintf(stderr, "an archive member needs a name\n");
            return 2;
        }
    }

    bool written = false;
    {
        FileHandle target = OpenDisk(temporary, IFile::FILE_WRITE);
        if (!target.Valid())
        {
            std::fprintf(stderr, "cannot create %s\n", temporary.string().c_str());
            return 1;
        }
        ZipWriter writer(target, key.c_str());
        for (const Member& member : members)
        {
            if (member.name.back() == '/')
                writer.AddDirectory(member.name.c_str());
            else
                writer.AddFile(member.name, OpenDisk(member.source, IFile::FILE_READ), 30, true);
        }
        written = writer.Ok();
    }

    ZipReader reader(OpenDisk(temporary, IFile::FILE_READ), key.c_str());
    bool ok = written && reader.IsValid();
    for (const Member& member : members)
    {
        const bool found = member.name.back() == '/' ? reader.DirExists(member.name)
                                                     : SameContent(reader.OpenFile(member.name), member.source);
        if (!found)
        {
            std::fprintf(stderr, "%s does not read back from the archive\n", member.name.c_str());
            ok = false;
        }
    }
    if (!ok)
    {
        fs::remove(temporary);
        std::fprintf(stderr, "packing %s failed\n", output.string().c_str());
        return 1;
    }
    fs::rename(temporary, output);
    return 0;
}
