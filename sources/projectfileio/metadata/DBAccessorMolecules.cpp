#include "foundation/molecules/PDBStructureSerialisation.h"
#include "projectfileio/metadata/DBAccessor.h"

namespace ProjectIO
{
PDBStructure DBAccessor::GetPDBStructure(const std::string& key, const PDBStructure& fallback) const
{
    std::string bytes;
    if (!Get(key, &bytes))
        return fallback;
    PDBStructure structure;
    DBValueCodec::Decode(bytes.data(), bytes.size(), structure);
    return structure;
}

bool DBAccessor::GetMat4Map(const std::string& prefix, std::map<std::string, glm::mat4>& matrices) const
{
    matrices.clear();
    return ForEachWithPrefix(prefix, [&matrices](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        glm::mat4 matrix(1.0f);
        DBValueCodec::Decode(value, size, matrix);
        matrices[key] = matrix;
    });
}
} // namespace ProjectIO
