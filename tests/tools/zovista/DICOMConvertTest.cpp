#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace
{
// An uncompressed CT-like file: three 12-bit frames of 16 x 8 in 16-bit words.
const char* const s_writeDICOM = R"(
import struct, sys
def element(group, number, vr, value):
    if len(value) % 2:
        value += b'\0' if vr == b'UI' else b' '
    head = struct.pack('<HH', group, number) + vr
    if vr in (b'OB', b'OW'):
        return head + b'\0\0' + struct.pack('<I', len(value)) + value
    return head + struct.pack('<H', len(value)) + value
def us(value):
    return struct.pack('<H', value)
meta = element(2, 0x10, b'UI', b'1.2.840.10008.1.2.1')
body = element(8, 0x16, b'UI', b'1.2.840.10008.5.1.4.1.1.2') + element(8, 0x18, b'UI', b'1.2.3.4')
body += element(8, 0x60, b'CS', b'CT') + element(0x28, 2, b'US', us(1)) + element(0x28, 4, b'CS', b'MONOCHROME2')
body += element(0x28, 8, b'IS', b'3') + element(0x28, 0x10, b'US', us(8)) + element(0x28, 0x11, b'US', us(16))
for number, value in ((0x100, 16), (0x101, 12), (0x102, 11), (0x103, 0)):
    body += element(0x28, number, b'US', us(value))
pixels = b''.join(struct.pack('<H', (x * 200 + y * 150 + f * 900) % 4096)
                  for f in range(3) for y in range(8) for x in range(16))
body += element(0x7FE0, 0x10, b'OW', pixels)
group = element(2, 0, b'UL', struct.pack('<I', len(meta)))
open(sys.argv[1], 'wb').write(bytes(128) + b'DICM' + group + meta + body)
)";

class DICOMConvertTest : public ::testing::Test
{
protected:
    int Run(const std::string& command)
    {
        const std::string line = command + " >> '" + Path("log.txt") + "' 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Zovista(const std::string& arguments)
    {
        return Run("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 HOME='" + Path("home") +
                   "' XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= '" ZV_ZOVISTA_EXE "' " + arguments);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::string Log() const
    {
        std::ifstream file(Path("log.txt"));
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    ZvTest::TempDir m_dir;
};
} // namespace

// The command decodes what the application decodes: the compressed syntaxes of
// DICOM files as scanners write them (12-bit JPEG Extended here).
TEST_F(DICOMConvertTest, CompressedFilesConvert)
{
    boost::filesystem::create_directories(m_dir / "home");
    {
        std::FILE* script = std::fopen(Path("write.py").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs(s_writeDICOM, script);
        std::fclose(script);
    }
    ASSERT_EQ(Run("/usr/bin/python3 '" + Path("write.py") + "' '" + Path("plain.dcm") + "'"), 0);
    ASSERT_EQ(Run("dcmcjpeg +ee '" + Path("plain.dcm") + "' '" + Path("ct.dcm") + "'"), 0);

    EXPECT_EQ(Zovista("convert '" + Path("ct.dcm") + "' --out '" + Path("projects") + "' --name CT"), 0)
        << Log();
    EXPECT_TRUE(boost::filesystem::exists(m_dir / "projects" / "CT" / "CT.zvg"));
}
