#include "projectfileio/ProjectMeta.h"

#include "foundation/swcmanager/SWCRecords.h"

int ProjectMeta::GetNumberOfSkeletonNodes(const std::string& experiment)
{
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(SWCRecords::kVertexPrefix, prefix))
        return 0;
    // One vertex per non-empty record; the vertex layout belongs to the skeleton store.
    int count = 0;
    m_dbAccessor.ForEachWithPrefix(prefix, [&count](const std::string&, const char*, size_t size) {
        if (size != 0)
            ++count;
    });
    return count;
}

bool ProjectMeta::DeleteSkeletons(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return false;
    m_dbAccessor.DeleteAll(SWCRecords::kVertexPrefix);
    m_dbAccessor.DeleteAll(SWCRecords::kEdgePrefix);
    return m_dbAccessor.DeleteAll(SWCRecords::kSectionMappingPrefix);
}
