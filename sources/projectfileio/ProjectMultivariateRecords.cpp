#include "projectfileio/ProjectMeta.h"

#include "foundation/multivariatedata/mvdloader.h"
#include "tqframework/StringConversion.h"

int ProjectMeta::GetNumberOfMVDPoints(const std::string& experiment)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey("mvdCount", key))
        return 0;
    return m_dbAccessor.ReadRawInt(key, 0);
}

bool ProjectMeta::ImportMultivariateDataCSV(const std::string& experiment, const std::string& path)
{
    std::string nameKey;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey("mvdName", nameKey))
        return false;
    const boost::filesystem::path file = StringToPath(path);
    if (!MVD::Loader(m_dbAccessor).IngestFromCSV(file, true))
        return false;
    // Only a stored table becomes the one to show, so a failed import keeps the last.
    m_dbAccessor.WriteString(nameKey, file.stem().string());
    return true;
}

bool ProjectMeta::DeleteMultivariateData(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return false;
    m_dbAccessor.DeleteAll("multivariateData::");
    m_dbAccessor.Delete("mvdName");
    return m_dbAccessor.Delete("mvdCount");
}
