#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "foundation/measuringtoolmanager/MeasurementKeys.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "interactiveobject/InteractivePointDualTransformation.h"
#include "tqframework/logging/Logging.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace
{
using Anchor = MeasuringToolManager::Anchor;
using AngleAnchor = MeasuringToolManager::AngleAnchor;
using namespace MeasurementKeys;

// The record number that starts the text after a key prefix ("12" of "12::3" or
// "12"), written as the store writes it: decimal, no sign, no leading zero.
std::optional<int32_t> LeadingNumber(const std::string& rest)
{
    const std::string token = rest.substr(0, rest.find(':'));
    int32_t number = 0;
    const char* end = token.data() + token.size();
    const auto [last, error] = std::from_chars(token.data(), end, number);
    if (error != std::errc() || last != end || token[0] == '0' || number < 1)
        return std::nullopt;
    return number;
}

// The record numbers from 1 to limit that some key under the full prefix uses.
std::set<int32_t> StoredNumbers(const ProjectIO::DBAccessor& db, const std::string& prefix, int32_t limit)
{
    std::set<int32_t> numbers;
    db.ForEachWithPrefix(prefix, [&](const std::string& key, const char*, size_t) {
        const std::optional<int32_t> number = LeadingNumber(key.substr(prefix.size()));
        if (number && *number <= limit)
            numbers.insert(*number);
    });
    return numbers;
}

// The records under the full prefix that decode, by full key. A record too short
// for its layout is logged and its key put into damaged instead.
template <typename Record>
std::map<std::string, Record> ReadRecords(const ProjectIO::DBAccessor& db, const std::string& prefix,
                                          std::set<std::string>& damaged)
{
    std::map<std::string, Record> records;
    db.ForEachWithPrefix(prefix, [&](const std::string& key, const char* bytes, size_t size) {
        if (size == 0)
            return;
        Record record{};
        try
        {
            ProjectIO::DBValueCodec::Decode(bytes, size, record);
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "Measurement record \"%s\" is damaged (%s); it is not loaded", key.c_str(), e.what());
            damaged.insert(key);
            return;
        }
        records.emplace(key, record);
    });
    return records;
}
} // namespace

MeasuringToolManager::MeasuringToolManager() : m_scaleBar(std::make_shared<InteractiveCuboidDualTransformation>())
{
    BumpListGeneration();
}

MeasuringToolManager::~MeasuringToolManager()
{
    RemoveLabels();
    // The bar may be held on elsewhere; it no longer reaches the store.
    m_scaleBar->SetPlacementHook(nullptr);
}

void MeasuringToolManager::InjectCore(IMeasurementHost* host)
{
    if (!host)
        RemoveLabels();
    m_host = host;
}

bool MeasuringToolManager::CanWrite() const
{
    return m_db.IsOpen() && !ConfigManager::GetBoolVariable("demoMode") && !(m_host && m_host->IsClientActive());
}

void MeasuringToolManager::ShareAngles()
{
    if (m_host)
        m_host->ShareAngles(m_angles);
}

void MeasuringToolManager::ShareLengths()
{
    if (m_host)
        m_host->ShareLengths(m_distances);
}

glm::vec3 MeasuringToolManager::GetVoxelSize() const
{
    return m_db.Read("voxelSize", glm::vec3(1.0f));
}

int32_t MeasuringToolManager::GetInt(const std::string& name, int32_t fallback) const
{
    return m_db.GetInt(name, fallback);
}

void MeasuringToolManager::PutInt(const std::string& name, int32_t value)
{
    m_db.PutInt(name, value);
}

void MeasuringToolManager::PutAnchor(int measurement, int anchor, const Anchor& stored)
{
    std::string key;
    if (m_db.MakeKey(kDistancePrefix + std::to_string(measurement) + "::" + std::to_string(anchor), key))
        m_db.Write(key, stored);
}

void MeasuringToolManager::PutAngleAnchor(int number, const AngleAnchor& stored)
{
    std::string key;
    if (m_db.MakeKey(kAnglePrefix + std::to_string(number), key))
        m_db.Write(key, stored);
}

void MeasuringToolManager::DeleteName(const std::string& name)
{
    m_db.Delete(name);
}

uint16_t MeasuringToolManager::GetMenuRefreshFlags() const
{
    return static_cast<uint16_t>(m_menuRefreshFlags[0] | (m_menuRefreshFlags[1] << 8));
}

void MeasuringToolManager::SetMenuRefreshFlags(uint16_t flags)
{
    m_menuRefreshFlags[0] = static_cast<uint8_t>(flags & 0xFF);
    m_menuRefreshFlags[1] = static_cast<uint8_t>(flags >> 8);
}

float MeasuringToolManager::ComputeAngle(glm::vec3 a, glm::vec3 vertex, glm::vec3 b)
{
    const glm::vec3 u = (a - vertex) / glm::length(a - vertex);
    const glm::vec3 w = (b - vertex) / glm::length(b - vertex);
    // Rounding can carry the cosine of a straight or a zero angle just past 1;
    // coincident points still give no number.
    return std::acos(std::clamp(glm::dot(u, w), -1.0f, 1.0f)) * 57.295784f;
}

void MeasuringToolManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    m_distances.clear();
    m_storedNumbers.clear();
    ClearHighlights();
    RemoveLabels();
    const glm::vec3 voxelSize = GetVoxelSize();
    LoadDistances(voxelSize);
    LoadAngles(voxelSize);
}

MeasuringToolManager::Measurement MeasuringToolManager::MakeMeasurement(const std::vector<glm::vec3>& points)
{
    Measurement measurement;
    for (const glm::vec3& point : points)
    {
        Anchor anchor{point, 0.0f, 0.0f};
        if (!measurement.empty())
        {
            anchor.segmentLength = glm::distance(measurement.back().position, point);
            anchor.totalLength = measurement.back().totalLength + anchor.segmentLength;
        }
        measurement.push_back(anchor);
    }
    return measurement;
}

void MeasuringToolManager::LoadDistances(const glm::vec3& voxelSize)
{
    const int32_t count = GetInt(kMeasurementCount, 0);
    std::string prefix, legacyPrefix;
    if (!m_db.MakeKey(kDistancePrefix, prefix) || !m_db.MakeKey(kLegacyDistancePrefix, legacyPrefix))
        return;

    // Only numbers that hold records can give a measurement, so a damaged count
    // costs nothing.
    std::set<int32_t> numbers = StoredNumbers(m_db, prefix, count);
    numbers.merge(StoredNumbers(m_db, legacyPrefix, count));
    for (const int32_t number : numbers)
    {
        const std::string suffix = std::to_string(number) + "::";

        std::set<std::string> damaged;
        for (const auto& [key, stored] : ReadRecords<Anchor>(m_db, legacyPrefix + suffix, damaged))
        {
            Anchor anchor = stored;
            anchor.position /= voxelSize;
            std::string newKey;
            if (m_db.MakeKey(kDistancePrefix + key.substr(legacyPrefix.size()), newKey))
                m_db.Write(newKey, anchor);
        }

        damaged.clear();
        const std::map<std::string, Anchor> byKey = ReadRecords<Anchor>(m_db, prefix + suffix, damaged);
        std::vector<glm::vec3> points;
        for (size_t index = 1; index <= byKey.size() + damaged.size(); ++index)
        {
            // A missing anchor inside the measurement reads as all zeros; a damaged
            // one is left out.
            const std::string key = prefix + suffix + std::to_string(index);
            if (damaged.count(key))
                continue;
            const auto found = byKey.find(key);
            points.push_back((found == byKey.end() ? glm::vec3(0.0f) : found->second.position) * voxelSize);
        }
        if (points.size() > 1)
        {
            m_distances.push_back(MakeMeasurement(points));
            m_storedNumbers.push_back(number);
            CreateLoadedLabel(number, m_distances.back(), voxelSize);
        }
    }
    m_db.DeleteAll(kLegacyDistancePrefix);

    m_renumberPending = count != static_cast<int32_t>(m_distances.size());
    for (size_t i = 0; i < m_storedNumbers.size(); ++i)
        m_renumberPending = m_renumberPending || m_storedNumbers[i] != static_cast<int32_t>(i) + 1;
}

void MeasuringToolManager::BringStoredNumbersInStep()
{
    if (!m_renumberPending || !CanWrite())
        return;
    m_renumberPending = false;
    // Each loaded measurement's label position moves with it to its new number.
    std::vector<std::pair<size_t, std::string>> positions;
    for (size_t i = 0; i < m_storedNumbers.size(); ++i)
    {
        std::string key, bytes;
        if (m_db.MakeKey(kLabelPrefix + std::to_string(m_storedNumbers[i]), key) && m_db.Get(key, &bytes))
            positions.emplace_back(i, std::move(bytes));
    }
    m_db.DeleteAll(kLabelPrefix);
    for (const auto& [index, bytes] : positions)
    {
        std::string key;
        if (m_db.MakeKey(kLabelPrefix + std::to_string(index + 1), key))
            m_db.Put(key, bytes);
    }
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->SetNumber(static_cast<int32_t>(i) + 1);
    m_db.DeleteAll(kDistancePrefix);
    PutInt(kMeasurementCount, 0);
    StoreMeasurements(std::move(m_distances));
    m_storedNumbers.clear();
}

void MeasuringToolManager::LoadAngles(const glm::vec3& voxelSize)
{
    m_angles.clear();
    const int32_t count = GetInt(kAngleCount, 0);
    std::string prefix, legacyPrefix;
    if (!m_db.MakeKey(kAnglePrefix, prefix) || !m_db.MakeKey(kLegacyAnglePrefix, legacyPrefix))
        return;

    std::set<std::string> damaged;
    for (const auto& [key, stored] : ReadRecords<AngleAnchor>(m_db, legacyPrefix, damaged))
    {
        AngleAnchor angle = stored;
        angle.position /= voxelSize;
        angle.ref1 /= voxelSize;
        angle.ref2 /= voxelSize;
        std::string newKey;
        if (m_db.MakeKey(kAnglePrefix + key.substr(legacyPrefix.size()), newKey))
            m_db.Write(newKey, angle);
    }
    m_db.DeleteAll(kLegacyAnglePrefix);

    damaged.clear();
    const std::map<std::string, AngleAnchor> byKey = ReadRecords<AngleAnchor>(m_db, prefix, damaged);
    // Missing records below the count read as all zeros, and so do damaged ones, so
    // that every later angle keeps its number; numbers above the highest stored one
    // hold nothing, so a damaged count stops there.
    int32_t last = 0;
    std::vector<std::string> keys;
    for (const auto& record : byKey)
        keys.push_back(record.first);
    keys.insert(keys.end(), damaged.begin(), damaged.end());
    for (const std::string& key : keys)
        if (const std::optional<int32_t> number = LeadingNumber(key.substr(prefix.size())))
            last = std::max(last, std::min(*number, count));
    for (int32_t number = 1; number <= last; ++number)
    {
        const auto found = byKey.find(prefix + std::to_string(number));
        AngleAnchor angle = found == byKey.end() ? AngleAnchor{} : found->second;
        angle.position *= voxelSize;
        angle.ref1 *= voxelSize;
        angle.ref2 *= voxelSize;
        angle.angle = ComputeAngle(angle.ref1, angle.position, angle.ref2);
        m_angles.push_back(angle);
    }
}

void MeasuringToolManager::AddMeasurement(const std::vector<glm::vec3>& points, const std::vector<float>& lengths)
{
    BringStoredNumbersInStep();
    const bool write = CanWrite();
    const int number = static_cast<int>(m_distances.size()) + 1;
    const glm::vec3 voxelSize = write ? GetVoxelSize() : glm::vec3(1.0f);
    Measurement measurement;
    float total = 0.0f;
    for (size_t j = 0; j < points.size(); ++j)
    {
        const float length = j < lengths.size() ? lengths[j] : 0.0f;
        total += length;
        measurement.push_back({points[j], length, total});
        if (write)
        {
            Anchor stored = measurement.back();
            stored.position /= voxelSize;
            PutAnchor(number, static_cast<int>(j) + 1, stored);
        }
    }
    m_distances.push_back(std::move(measurement));
    if (write)
        PutInt(kMeasurementCount, number);
    ShareLengths();
}

void MeasuringToolManager::AddAngle(glm::vec3 ref1, glm::vec3 vertex, glm::vec3 ref2)
{
    m_angles.push_back({vertex, ref1, ref2, ComputeAngle(ref1, vertex, ref2)});
    if (CanWrite())
    {
        const int number = static_cast<int>(m_angles.size());
        const glm::vec3 voxelSize = GetVoxelSize();
        // The stored angle is that of the voxel-unit points: with unequal voxel
        // sides it differs from the one shown.
        AngleAnchor stored = m_angles.back();
        stored.position /= voxelSize;
        stored.ref1 /= voxelSize;
        stored.ref2 /= voxelSize;
        stored.angle = ComputeAngle(stored.ref1, stored.position, stored.ref2);
        PutAngleAnchor(number, stored);
        PutInt(kAngleCount, number);
    }
    ShareAngles();
}

void MeasuringToolManager::BumpListGeneration()
{
    // One counter for every store, so that a store built where another one stood
    // never repeats a value a tool may still hold.
    static std::atomic<uint64_t> s_generations{0};
    m_listGeneration = ++s_generations;
}

bool MeasuringToolManager::MoveAnchor(size_t measurement, size_t anchor, glm::vec3 position)
{
    if (measurement >= m_distances.size() || anchor >= m_distances[measurement].size())
        return false;
    std::vector<glm::vec3> points;
    for (const Anchor& stored : m_distances[measurement])
        points.push_back(stored.position);
    points[anchor] = position;
    m_distances[measurement] = MakeMeasurement(points);
    return true;
}

bool MeasuringToolManager::MoveAnglePoint(size_t angle, int32_t point, glm::vec3 position)
{
    if (angle >= m_angles.size() || point < 1 || point > 3)
        return false;
    AngleAnchor& moved = m_angles[angle];
    glm::vec3* const points[3] = {&moved.position, &moved.ref1, &moved.ref2};
    *points[point - 1] = position;
    moved.angle = ComputeAngle(moved.ref1, moved.position, moved.ref2);
    return true;
}

void MeasuringToolManager::StoreMeasurements(std::vector<Measurement> measurements)
{
    BumpListGeneration();
    m_distances.clear();
    m_renumberPending = false;
    const glm::vec3 voxelSize = GetVoxelSize();
    for (Measurement& measurement : measurements)
    {
        const int number = static_cast<int>(m_distances.size()) + 1;
        for (size_t j = 0; j < measurement.size(); ++j)
        {
            Anchor stored = measurement[j];
            stored.position /= voxelSize;
            PutAnchor(number, static_cast<int>(j) + 1, stored);
        }
        m_distances.push_back(std::move(measurement));
        PutInt(kMeasurementCount, number);
    }
}

void MeasuringToolManager::RewriteDB()
{
    BringStoredNumbersInStep();
    if (CanWrite())
    {
        m_db.DeleteAll(kDistancePrefix);
        PutInt(kMeasurementCount, 0);
        std::vector<Measurement> distances = std::move(m_distances);
        m_distances.clear();
        for (const Measurement& measurement : distances)
        {
            std::vector<glm::vec3> points;
            std::vector<float> lengths;
            for (const Anchor& anchor : measurement)
            {
                points.push_back(anchor.position);
                lengths.push_back(anchor.segmentLength);
            }
            AddMeasurement(points, lengths);
        }

        m_db.DeleteAll(kAnglePrefix);
        PutInt(kAngleCount, 0);
        std::vector<AngleAnchor> angles = std::move(m_angles);
        m_angles.clear();
        for (const AngleAnchor& angle : angles)
            AddAngle(angle.ref1, angle.position, angle.ref2);
    }
    ShareAngles();
    ShareLengths();
}

void MeasuringToolManager::DeleteLastMeasurement()
{
    BringStoredNumbersInStep();
    if (CanWrite())
    {
        const int count = static_cast<int>(m_distances.size());
        m_db.DeleteAll(kDistancePrefix + std::to_string(count) + "::");
        PutInt(kMeasurementCount, std::max(count - 1, 0));
        DeleteName(kLabelPrefix + std::to_string(count));
    }
    if (!m_distances.empty())
        m_distances.pop_back();
    if (!m_labels.empty())
    {
        RemoveLabel(m_labels.back());
        m_labels.pop_back();
    }
    ClearHighlights();
    ShareLengths();
}

void MeasuringToolManager::DeleteLastAngle()
{
    if (CanWrite())
    {
        const int count = static_cast<int>(m_angles.size());
        // Exactly this number: a prefix would also take angles 10, 11, ... of 1.
        DeleteName(kAnglePrefix + std::to_string(count));
        PutInt(kAngleCount, std::max(count - 1, 0));
    }
    if (!m_angles.empty())
        m_angles.pop_back();
    ClearHighlights();
    ShareAngles();
}

void MeasuringToolManager::ClearDistances()
{
    m_distances.clear();
    m_renumberPending = false;
    m_storedNumbers.clear();
    RemoveLabels();
    ClearHighlights();
    if (CanWrite())
    {
        m_db.DeleteAll(kDistancePrefix);
        PutInt(kMeasurementCount, 0);
        m_db.DeleteAll(kLabelPrefix);
    }
    ShareLengths();
}

void MeasuringToolManager::ClearAngles()
{
    m_angles.clear();
    ClearHighlights();
    if (CanWrite())
    {
        m_db.DeleteAll(kAnglePrefix);
        PutInt(kAngleCount, 0);
    }
    ShareAngles();
}
