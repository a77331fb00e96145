#include "foundation/molecules/ResidueDictionary.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <mutex>
#include <utility>

namespace
{
uint32_t ReadLittleEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool ReadAsset(const char* name, std::vector<char>& bytes)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFileByName(name, TQ::IFile::FILE_READ, TQ::Location::Resources);
    if (!file.Valid())
        return false;
    bytes.resize(file.GetSize());
    file.Seek(0);
    return bytes.empty() || file.Read(bytes.data(), bytes.size());
}
} // namespace

ResidueDictionary::ResidueDictionary(std::vector<char> data, std::vector<char> index)
    : m_data(std::move(data)), m_index(std::move(index))
{
}

std::shared_ptr<const ResidueDictionary> ResidueDictionary::Load()
{
    std::vector<char> data;
    std::vector<char> index;
    if (ReadAsset("het_dictionary", data) && ReadAsset("het_dictionary_header", index))
        return std::make_shared<ResidueDictionary>(std::move(data), std::move(index));
    LogMessage(LogWarning, "The residue dictionary could not be read; residues get no bonds.");
    return std::make_shared<ResidueDictionary>();
}

std::shared_ptr<const ResidueDictionary> ResidueDictionary::Shared()
{
    // Two parsers may be made at once on different threads.
    static std::shared_ptr<const ResidueDictionary> s_dictionary;
    static std::once_flag s_loaded;
    std::call_once(s_loaded, [] { s_dictionary = Load(); });
    return s_dictionary;
}

uint32_t ResidueDictionary::GetOffset(const char* entry)
{
    return ReadLittleEndian(entry + 4);
}

uint32_t ResidueDictionary::GetAtomCount(const char* entry)
{
    return ReadLittleEndian(entry + 8);
}

bool ResidueDictionary::IsWithinData(const char* entry) const
{
    size_t position = GetOffset(entry);
    for (uint32_t i = 0, count = GetAtomCount(entry); i < count; ++i)
    {
        if (position > m_data.size() || m_data.size() - position < kNameSize + 1)
            return false;
        const size_t partners = static_cast<unsigned char>(m_data[position + kNameSize]);
        position += kNameSize + 1;
        if (m_data.size() - position < partners * kNameSize)
            return false;
        position += partners * kNameSize;
    }
    return position <= m_data.size();
}
