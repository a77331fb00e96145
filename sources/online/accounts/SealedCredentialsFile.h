#pragma once

#include <string>

namespace WebUtils
{
// A small file of secrets in the program-data folder, kept sealed (XSalsa20-Poly1305)
// under a random key in a companion key file. Both files are readable by their owner
// only; a write goes to "<name>.tmp" first and then replaces the file.
class SealedCredentialsFile
{
public:
    enum class LoadResult
    {
        Missing,  // no file
        Sealed,   // opened and authenticated
        Plain,    // a file without the sealed header: the bytes as they stand
        Rejected, // unreadable, cut short or failing authentication
    };

    // The key file beside every sealed file of the folder.
    static constexpr const char* kKeyFileName = "UserAuth.key";

    explicit SealedCredentialsFile(std::string fileName);

    LoadResult Load(std::string& contents) const;
    // False when the key or the file cannot be written; the old file then stays.
    bool Store(const std::string& contents) const;
    void Remove() const;
    bool Exists() const;

private:
    std::string m_fileName;
};
} // namespace WebUtils
