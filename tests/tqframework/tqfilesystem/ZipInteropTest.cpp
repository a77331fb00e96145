#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include "ZipTestSupport.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

using namespace TQ;
using namespace ZvTest;

// Interoperability with Python's zipfile module (unscrambled archives, methods 0 and 8).
namespace
{
const char* kPython = "/usr/bin/python3";

int RunPython(const TempDir& temp, const std::string& script)
{
    const auto path = temp / "script.py";
    std::ofstream(path.string()) << script;
    const std::string command = std::string(kPython) + " " + path.string() + " " + temp.Path().string();
    return std::system(command.c_str());
}

std::string ReadAll(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Noise(size_t n)
{
    std::mt19937 random(3);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random() % 7 + 'a');
    return s;
}
} // namespace

TEST(ZipInterop, PythonReadsOurArchivesAndChecksTheirCrc)
{
    if (!boost::filesystem::exists(kPython))
        GTEST_SKIP() << "no Python";
    TempDir temp;
    const std::string contents[] = {"", "abc", Noise(70000)};
    {
        FileHandle target(std::make_shared<DiskFile>(temp / "ours.zip", IFile::FILE_WRITE), temp / "ours.zip");
        ZipWriter writer(target);
        writer.AddDirectory("d/");
        for (int method : {0, 8})
            for (size_t i = 0; i < std::size(contents); ++i)
            {
                const std::string name = "d/m" + std::to_string(method) + "_" + std::to_string(i);
                writer.AddFile(name, MemoryHandle(contents[i]), method);
                std::ofstream((temp / ("expect_" + std::to_string(method) + "_" + std::to_string(i))).string(),
                              std::ios::binary)
                    << contents[i];
            }
        ASSERT_TRUE(writer.Ok());
    }
    const std::string script = R"(
import os, sys, zipfile
root = sys.argv[1]
with zipfile.ZipFile(os.path.join(root, "ours.zip")) as z:
    assert z.testzip() is None, "bad CRC"
    names = [i.filename for i in z.infolist() if not i.is_dir()]
    assert len(names) == 6, names
    for name in names:
        method, index = name[3:].split("_")
        with open(os.path.join(root, "expect_%s_%s" % (method, index)), "rb") as f:
            assert z.read(name) == f.read(), name
        assert z.getinfo(name).compress_type == int(method), name
)";
    EXPECT_EQ(RunPython(temp, script), 0);
}

TEST(ZipInterop, WeReadPythonArchives)
{
    if (!boost::filesystem::exists(kPython))
        GTEST_SKIP() << "no Python";
    TempDir temp;
    const std::string script = R"(
import os, random, sys, zipfile
root = sys.argv[1]
random.seed(5)
big = bytes(random.randrange(4) + 65 for _ in range(50000))
files = {"top.txt": b"top", "d/stored.bin": big, "d/deflated.bin": big, "d/empty": b""}
with zipfile.ZipFile(os.path.join(root, "theirs.zip"), "w") as z:
    z.writestr("d/", b"")
    for name, data in files.items():
        method = zipfile.ZIP_STORED if "stored" in name or name == "top.txt" else zipfile.ZIP_DEFLATED
        z.writestr(name, data, compress_type=method)
for name, data in files.items():
    with open(os.path.join(root, "expect_" + name.replace("/", "_")), "wb") as f:
        f.write(data)
)";
    ASSERT_EQ(RunPython(temp, script), 0);

    const auto path = temp / "theirs.zip";
    ZipReader reader(FileHandle(std::make_shared<DiskFile>(path, IFile::FILE_READ), path));
    ASSERT_TRUE(reader.IsValid());
    for (const char* name : {"top.txt", "d/stored.bin", "d/deflated.bin", "d/empty"})
    {
        std::string flat = name;
        std::replace(flat.begin(), flat.end(), '/', '_');
        EXPECT_EQ(Content(reader.OpenFile(name)), ReadAll(temp / ("expect_" + flat))) << name;
    }
}
