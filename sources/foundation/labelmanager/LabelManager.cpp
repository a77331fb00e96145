#include "foundation/labelmanager/LabelManager.h"

#include "configsettings/ConfigManager.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace
{
// An instance record of the older form, without a scale.
struct LegacyLabel
{
    glm::vec3 position{0.0f};
    std::string text;
};
} // namespace

namespace TQSerialisation
{
inline void Transfer(Stream& stream, LegacyLabel& label)
{
    Transfer(stream, label.position);
    Transfer(stream, label.text);
}
} // namespace TQSerialisation

namespace
{
using PlacedLabelInfo = LabelManager::PlacedLabelInfo;

constexpr char kLabelsPrefix[] = "labels::";
constexpr char kLabelInstancePrefix[] = "labelInstancesScaled::";
constexpr char kLegacyInstancePrefix[] = "labelInstances::";
// Instances of the older form were drawn at this size.
constexpr float kLegacyLabelScale = 0.0005f;
constexpr float kLabelReach = 0.04f;
constexpr int32_t kLabelWrapWidth = 400;
const glm::vec4 kLabelTextColour(255.0f);
const glm::vec4 kLabelClearColour(0.01f);
const glm::ivec4 kLabelWhite(255);

// "%f_%f_%f" of a voxel position; empty when it does not print.
std::string PrintVoxelPosition(glm::vec3 voxel)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof(buffer), "%f_%f_%f", double(voxel.x), double(voxel.y), double(voxel.z));
    return n > 0 && size_t(n) < sizeof(buffer) ? std::string(buffer, size_t(n)) : std::string();
}

std::string LegacyInstanceName(const std::string& text, glm::vec3 voxel)
{
    const std::string position = PrintVoxelPosition(voxel);
    return position.empty() ? std::string() : kLegacyInstancePrefix + text + position;
}

// Every non-empty record under "experiment::prefix", decoded, with its name (the key
// without the experiment). A record too short for its layout is logged and skipped.
template <typename Record>
std::vector<std::pair<std::string, Record>> ReadLabelRecords(const ProjectIO::DBAccessor& db, const std::string& prefix)
{
    std::vector<std::pair<std::string, Record>> records;
    std::string fullPrefix;
    if (!db.MakeKey(prefix, fullPrefix))
        return records;
    const size_t experimentLength = fullPrefix.size() - prefix.size();
    db.ForEachWithPrefix(fullPrefix, [&](const std::string& key, const char* bytes, size_t size) {
        if (size == 0)
            return;
        Record record{};
        try
        {
            ProjectIO::DBValueCodec::Decode(bytes, size, record);
        }
        catch (const std::exception& e)
        {
            LogMessage(LogWarning, "Label record \"%s\" is damaged (%s); it is skipped", key.c_str(), e.what());
            return;
        }
        records.emplace_back(key.substr(experimentLength), std::move(record));
    });
    return records;
}
} // namespace

LabelManager::LabelManager(IProjectHost* host) : m_host(host) {}

LabelManager::~LabelManager() = default;

std::string LabelManager::NormaliseText(const std::string& text)
{
    std::string normalised;
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 3, "<n>") == 0)
        {
            normalised += '\n';
            i += 2;
        }
        else if (text[i] != '\r')
            normalised += text[i];
    }
    return normalised;
}

std::string LabelManager::InstanceName(const std::string& text, glm::vec3 voxelPosition, float scale)
{
    const std::string position = PrintVoxelPosition(voxelPosition);
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof(buffer), "_scale:%f", double(scale));
    if (position.empty() || n <= 0 || size_t(n) >= sizeof(buffer))
        return std::string();
    // No separator between the text and the first number: keys are only rebuilt.
    return kLabelInstancePrefix + text + position + std::string(buffer, size_t(n));
}

bool LabelManager::ShouldPersist() const
{
    return m_db.IsOpen() && !ConfigManager::GetBoolVariable("demoMode") && !(m_host && m_host->IsClientActive());
}

glm::vec3 LabelManager::GetVoxelSize() const
{
    try
    {
        return m_db.IsOpen() ? m_db.Read("voxelSize", glm::vec3(1.0f)) : glm::vec3(1.0f);
    }
    catch (const std::exception& e)
    {
        LogMessage(LogWarning, "The stored voxel size is damaged (%s); labels use (1, 1, 1)", e.what());
        return glm::vec3(1.0f);
    }
}

ILabelTextureFactory* LabelManager::GetFactory() const
{
    return m_host ? m_host->GetLabelTextureFactory() : nullptr;
}

void LabelManager::RenderLabel(const std::string& text, ILabelTextureFactory* factory)
{
    RenderedLabel rendered;
    TextEngine& engine = TextEngine::GetInstance();
    std::string wrapped = text;
    int32_t style = 0;
    if (engine.IsInitialised())
    {
        engine.SetDPI(72, 72);
        style = engine.GetFontStyleIndex("Large");
        wrapped = engine.GetWordWrappedString(text, kLabelWrapWidth, style);
        rendered.size = engine.MeasureString(wrapped, kLabelWhite, style);
    }
    if (factory)
        rendered.texture = factory->GetLabelTexture(wrapped, kLabelTextColour, kLabelClearColour, style, rendered.size, true);
    m_labelTextures[text] = std::move(rendered);
}

void LabelManager::LoadLabelTexts()
{
    ILabelTextureFactory* factory = GetFactory();
    for (const auto& [name, text] : ReadLabelRecords<std::string>(m_db, kLabelsPrefix))
    {
        const std::string normalised = NormaliseText(text);
        m_labelTexts.push_back(normalised);
        RenderLabel(normalised, factory);
    }
}

void LabelManager::MigrateLegacyInstances()
{
    for (const auto& [name, legacy] : ReadLabelRecords<LegacyLabel>(m_db, kLegacyInstancePrefix))
    {
        if (m_labelTextures.count(legacy.text))
        {
            PlacedLabelInfo instance;
            instance.position = legacy.position;
            instance.text = legacy.text;
            instance.value = kLegacyLabelScale;
            std::string key;
            const std::string newName = InstanceName(legacy.text, legacy.position, kLegacyLabelScale);
            // An instance that cannot be written under the new form stays in the old one.
            if (newName.empty() || !m_db.MakeKey(newName, key) || !m_db.Write(key, instance))
                continue;
        }
        // The key is rebuilt from the record, as every key of this store.
        const std::string legacyName = LegacyInstanceName(legacy.text, legacy.position);
        if (!legacyName.empty())
            m_db.Delete(legacyName);
    }
}

void LabelManager::LoadInstances(const glm::vec3& voxelSize)
{
    for (auto& [name, stored] : ReadLabelRecords<PlacedLabelInfo>(m_db, kLabelInstancePrefix))
    {
        if (!m_labelTextures.count(stored.text))
        {
            const std::string orphan = InstanceName(stored.text, stored.position, stored.value);
            if (!orphan.empty())
                m_db.Delete(orphan);
            continue;
        }
        stored.position *= voxelSize;
        m_instances.push_back(std::move(stored));
    }
}

void LabelManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    m_instances.clear();
    m_labelTexts.clear();
    m_labelTextures.clear();
    ++m_listRevision;
    if (!m_db.IsOpen())
        return;
    // Loading writes and deletes whatever the write gate says.
    LoadLabelTexts();
    MigrateLegacyInstances();
    LoadInstances(GetVoxelSize());
}

void LabelManager::PutInstance(const PlacedLabelInfo& instance, const glm::vec3& voxelSize)
{
    PlacedLabelInfo stored = instance;
    stored.position = instance.position / voxelSize;
    const std::string name = InstanceName(stored.text, stored.position, stored.value);
    std::string key;
    if (!name.empty() && m_db.MakeKey(name, key))
        m_db.Write(key, stored);
}

void LabelManager::DeleteInstanceRecord(const PlacedLabelInfo& instance, glm::vec3 position,
                                        const glm::vec3& voxelSize)
{
    const std::string name = InstanceName(instance.text, position / voxelSize, instance.value);
    if (!name.empty())
        m_db.Delete(name);
}

void LabelManager::Share()
{
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
        sharing->UpdateLabels(m_instances);
    RecordKeyFrameState();
}

void LabelManager::RecordKeyFrameState()
{
    if (m_host)
        m_host->RefreshWorldStateKeyFrame();
}

void LabelManager::AddInstance(int labelIndex, glm::vec3 position, float scale)
{
    if (labelIndex < 0 || size_t(labelIndex) >= m_labelTexts.size())
        return;
    PlacedLabelInfo instance;
    instance.position = position;
    instance.text = m_labelTexts[size_t(labelIndex)];
    instance.value = scale;
    m_instances.push_back(instance);
    if (ShouldPersist())
        PutInstance(instance, GetVoxelSize());
    Share();
}

void LabelManager::DeleteInstanceAt(PlacedLabelInfo label)
{
    const auto found = std::find_if(m_instances.begin(), m_instances.end(), [&](const PlacedLabelInfo& instance) {
        return instance.position == label.position;
    });
    if (found == m_instances.end())
        return;
    if (ShouldPersist())
        DeleteInstanceRecord(*found, found->position, GetVoxelSize());
    m_instances.erase(found);
    ++m_listRevision;
    Share();
}

void LabelManager::SetInstancePosition(PlacedLabelInfo* instance, glm::vec3 position)
{
    if (!instance)
        return;
    instance->position = position;
    Share();
}

void LabelManager::CommitInstanceMove(PlacedLabelInfo* instance, glm::vec3 oldPosition)
{
    if (!instance || !ShouldPersist())
        return;
    const glm::vec3 voxelSize = GetVoxelSize();
    DeleteInstanceRecord(*instance, oldPosition, voxelSize);
    PutInstance(*instance, voxelSize);
    Share();
}

void LabelManager::ClearInstances()
{
    m_instances.clear();
    ++m_listRevision;
    if (ShouldPersist())
        m_db.DeleteAll(kLabelInstancePrefix);
    Share();
}

int LabelManager::FindNearestIndex(glm::vec3 roomPoint, const ITransformation& transformation) const
{
    int nearest = -1;
    float best = kLabelReach;
    for (size_t i = 0; i < m_instances.size(); ++i)
    {
        const float distance = glm::distance(transformation.TransformPointToWorld(m_instances[i].position), roomPoint);
        if (distance < best)
        {
            best = distance;
            nearest = int(i);
        }
    }
    return nearest;
}

LabelManager::PlacedLabelInfo* LabelManager::FindNearestInstance(glm::vec3 roomPoint,
                                                                 const ITransformation& transformation)
{
    return GetInstance(FindNearestIndex(roomPoint, transformation));
}

LabelManager::PlacedLabelInfo* LabelManager::GetInstance(int index)
{
    return index >= 0 && size_t(index) < m_instances.size() ? &m_instances[size_t(index)] : nullptr;
}

LabelManager::RenderedLabel LabelManager::GetLabelTexture(int labelIndex)
{
    if (m_labelTextures.empty() || labelIndex < 0 || size_t(labelIndex) >= m_labelTexts.size())
        return {};
    return m_labelTextures[m_labelTexts[size_t(labelIndex)]];
}

int LabelManager::NextLabelIndex(int index) const
{
    const int n = int(m_labelTexts.size());
    return n == 0 ? 0 : ((index % n + n) % n + 1) % n;
}

int LabelManager::PreviousLabelIndex(int index) const
{
    const int n = int(m_labelTexts.size());
    return n == 0 ? 0 : ((index % n + n) % n + n - 1) % n;
}
