#include "projectfileio/ProjectMeta.h"

int ProjectMeta::GetNumberOfMVDPoints(const std::string& experiment)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey("mvdCount", key))
        return 0;
    return m_dbAccessor.ReadRawInt(key, 0);
}

bool ProjectMeta::DeleteMultivariateData(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return false;
    m_dbAccessor.DeleteAll("multivariateData::");
    m_dbAccessor.Delete("mvdName");
    return m_dbAccessor.Delete("mvdCount");
}
