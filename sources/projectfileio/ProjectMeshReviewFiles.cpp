#include "projectfileio/ProjectMeta.h"

#include "misc/CommentedJson.h"
#include "tqframework/logging/Logging.h"

#include <json/value.h>
#include <json/writer.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
bool HoldsReview(const Json::Value& document)
{
    return document.isObject() && document.isMember(ProjectMeta::kMeshReviewName);
}
} // namespace

bool ProjectMeta::ExportMeshReviewJSON(const std::string& experiment, const std::string& path)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshReviewName, key))
        return false;
    Json::Value document;
    m_dbAccessor.ReadJson(key, document);
    if (!HoldsReview(document))
        return false;

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        LogMessage(LogError, "The mesh review could not be written to %s.", path.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    writer->write(document, &file);
    file << '\n';
    file.flush();
    if (!file)
    {
        LogMessage(LogError, "The mesh review could not be written to %s.", path.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    return true;
}

bool ProjectMeta::ImportMeshReviewJSON(const std::string& experiment, const std::string& path)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshReviewName, key))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    Json::Value document;
    if (!ParseCommentedJson(text, document))
        return false;
    // A document without a review leaves the stored one as it is.
    if (HoldsReview(document))
        m_dbAccessor.WriteJson(key, document);
    return true;
}
