#include "ConfigTestSupport.h"

#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace ZvTest
{
void ClearStore(VariableConfigurations& store)
{
    std::lock_guard<std::mutex> lock(store.m_mutex);
    store.m_bools.clear();
    store.m_ints.clear();
    store.m_floats.clear();
    store.m_vec2s.clear();
    store.m_vec3s.clear();
    store.m_vec4s.clear();
    store.m_quats.clear();
    store.m_mat3s.clear();
    store.m_mat4s.clear();
    store.m_strings.clear();
    store.m_names.clear();
    store.m_setHere.clear();
}

std::string SaveToString(VariableConfigurations& store)
{
    auto file = std::make_shared<TQ::MemoryFileAppenable>();
    store.SaveToXml(TQ::FileHandle(file, {}));
    return std::string(file->GetPointerConst(), file->GetSize());
}

void LoadFromString(VariableConfigurations& store, const std::string& text)
{
    store.LoadFromXml(TQ::FileHandle(std::make_shared<TQ::MemoryFile>(text.data(), text.size()), {}));
}

void WriteTextFile(const boost::filesystem::path& path, const std::string& text)
{
    std::ofstream stream(path.string(), std::ios::binary | std::ios::trunc);
    stream << text;
}

std::string ReadTextFile(const boost::filesystem::path& path)
{
    std::ifstream stream(path.string(), std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}
} // namespace ZvTest
