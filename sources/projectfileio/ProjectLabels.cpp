#include "projectfileio/ProjectMeta.h"

#include "projectfileio/metadata/UtcTimestamp.h"

#include <ctime>
#include <string>

namespace
{
const char kLabelsName[] = "labels::";
} // namespace

bool ProjectMeta::CreateLabel(const std::string& experiment, const std::string& text)
{
    if (!SelectExperiment(experiment))
        return false;
    // At most one label carries a given text.
    DeleteLabel(experiment, text);
    // Keys are stamped to the second: a label made in a second that already has one
    // takes the next free second, so that neither replaces the other and the keys
    // still sort in the order of creation.
    std::time_t time = ProjectIO::UtcNow();
    std::string key;
    while (m_dbAccessor.MakeKey(kLabelsName + ProjectIO::UtcTimestamp(time), key))
    {
        if (!m_dbAccessor.Get(key, nullptr))
        {
            m_dbAccessor.WriteString(key, text);
            break;
        }
        ++time;
    }
    return true;
}

bool ProjectMeta::DeleteLabel(const std::string& experiment, const std::string& label)
{
    if (!SelectExperiment(experiment))
        return false;
    std::string key;
    // The argument may be a label's time stamp ...
    if (m_dbAccessor.MakeKey(kLabelsName + label, key) && !m_dbAccessor.ReadString(key, "").empty())
        return m_dbAccessor.Delete(kLabelsName + label);

    // ... or its text: the oldest label with that text goes.
    std::string prefix;
    if (!m_dbAccessor.MakeKey(kLabelsName, prefix))
        return false;
    std::vector<std::pair<std::string, std::string>> labels;
    m_dbAccessor.ReadAllStrings(prefix, labels);
    const size_t experimentPart = prefix.size() - (sizeof(kLabelsName) - 1);
    for (const auto& [labelKey, text] : labels)
    {
        if (text == label)
            return m_dbAccessor.Delete(labelKey.substr(experimentPart));
    }
    return false;
}

std::vector<std::string> ProjectMeta::GetLabels(const std::string& experiment)
{
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kLabelsName, prefix))
        return {};
    std::vector<std::pair<std::string, std::string>> labels;
    m_dbAccessor.ReadAllStrings(prefix, labels);
    std::vector<std::string> texts;
    texts.reserve(labels.size());
    for (auto& entry : labels)
        texts.push_back(std::move(entry.second));
    return texts;
}
