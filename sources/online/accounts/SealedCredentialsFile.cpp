#include "online/accounts/SealedCredentialsFile.h"

#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace WebUtils
{
namespace
{
// Starts every sealed file; an older plain file starts with its int32 version instead.
constexpr char kMagic[8] = {'Z', 'V', 'S', 'E', 'A', 'L', '0', '1'};

boost::filesystem::path InProgramData(const std::string& name)
{
    return TQ::FileSystem::GetAbsolutePath(name, TQ::Location::ProgramData);
}

std::optional<std::string> ReadAll(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Writes "<path>.tmp" with owner-only access and moves it over the path.
bool WriteOwnerOnly(const boost::filesystem::path& path, const std::string& bytes)
{
    boost::system::error_code error;
    boost::filesystem::create_directories(path.parent_path(), error);
    const std::string temporary = path.string() + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    size_t offset = 0;
    while (written && offset < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + offset, bytes.size() - offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            written = false;
        else
            offset += static_cast<size_t>(n);
    }
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.string().c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool EnsureSodium()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key of the folder; with create, a new random key when there is none or it is
// unusable. Empty when none can be had.
std::vector<unsigned char> FolderKey(bool create)
{
    const boost::filesystem::path path = InProgramData(SealedCredentialsFile::kKeyFileName);
    if (auto bytes = ReadAll(path); bytes && bytes->size() == crypto_secretbox_KEYBYTES)
        return std::vector<unsigned char>(bytes->begin(), bytes->end());
    if (!create)
        return {};
    std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(key.data());
    if (!WriteOwnerOnly(path, std::string(key.begin(), key.end())))
    {
        sodium_memzero(key.data(), key.size());
        return {};
    }
    return key;
}
} // namespace

SealedCredentialsFile::SealedCredentialsFile(std::string fileName) : m_fileName(std::move(fileName)) {}

SealedCredentialsFile::LoadResult SealedCredentialsFile::Load(std::string& contents) const
{
    contents.clear();
    const boost::filesystem::path path = InProgramData(m_fileName);
    boost::system::error_code error;
    if (!boost::filesystem::exists(path, error))
        return LoadResult::Missing;
    std::optional<std::string> bytes = ReadAll(path);
    if (!bytes)
        return LoadResult::Rejected;
    if (bytes->size() < sizeof(kMagic) || std::memcmp(bytes->data(), kMagic, sizeof(kMagic)) != 0)
    {
        contents = std::move(*bytes);
        return LoadResult::Plain;
    }

    const size_t header = sizeof(kMagic) + crypto_secretbox_NONCEBYTES;
    if (!EnsureSodium() || bytes->size() < header + crypto_secretbox_MACBYTES)
        return LoadResult::Rejected;
    std::vector<unsigned char> key = FolderKey(false);
    if (key.empty())
        return LoadResult::Rejected;
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes->data() + sizeof(kMagic));
    const auto* sealed = nonce + crypto_secretbox_NONCEBYTES;
    const size_t sealedSize = bytes->size() - header;
    std::string plain(sealedSize - crypto_secretbox_MACBYTES, '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed,
                                                   sealedSize, nonce, key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    if (!opened)
    {
        sodium_memzero(plain.data(), plain.size());
        return LoadResult::Rejected;
    }
    contents = std::move(plain);
    return LoadResult::Sealed;
}

bool SealedCredentialsFile::Store(const std::string& contents) const
{
    if (!EnsureSodium())
        return false;
    std::vector<unsigned char> key = FolderKey(true);
    if (key.empty())
        return false;
    std::string bytes(sizeof(kMagic) + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + contents.size(),
                      '\0');
    std::memcpy(bytes.data(), kMagic, sizeof(kMagic));
    auto* nonce = reinterpret_cast<unsigned char*>(bytes.data() + sizeof(kMagic));
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(contents.data()), contents.size(), nonce,
                          key.data());
    sodium_memzero(key.data(), key.size());
    return WriteOwnerOnly(InProgramData(m_fileName), bytes);
}

void SealedCredentialsFile::Remove() const
{
    boost::system::error_code error;
    boost::filesystem::remove(InProgramData(m_fileName), error);
}

bool SealedCredentialsFile::Exists() const
{
    boost::system::error_code error;
    return boost::filesystem::exists(InProgramData(m_fileName), error);
}
} // namespace WebUtils
