#include "foundation/swcmanager/SWCManager.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "capture/ImageFiles.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace
{
constexpr int32_t kMaxShollSpheres = 125;
constexpr int32_t kShollPictureSize = 1024;

glm::vec3 ShollPositionOf(const SWCP::Vertex& vertex)
{
    return glm::vec3(float(vertex.x), float(vertex.y), float(vertex.z));
}

bool IsUsableInterval(float interval)
{
    return std::isfinite(interval) && interval > 0.0f;
}

// ceil of a non-negative float as int32, saturating instead of overflowing.
int32_t CeilToInt(float value)
{
    const float up = std::ceil(value);
    if (!(up < 2147483520.0f))
        return std::numeric_limits<int32_t>::max();
    return up <= 0.0f ? 0 : static_cast<int32_t>(up);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(n), sizeof(buffer) - 1));
}
} // namespace

void SWCManager::SetShollOrigin(int64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shollOrigin = id;
    m_hasShollOrigin = true;
}

SWCP::Vertex SWCManager::GetShollOrigin() const
{
    SWCP::Vertex vertex(0, 0, 0.0, 0.0, 0.0, 0.0f);
    if (!m_hasShollOrigin)
        return vertex;
    const auto index = m_vertexIndex.find(m_shollOrigin);
    return index == m_vertexIndex.end() ? vertex : m_graph.vertices[size_t(index->second)];
}

void SWCManager::SetShollRadius(float interval)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shollRadius = interval;
    m_shollSphereCount = 0;
    if (!IsUsableInterval(interval) || !m_hasShollOrigin)
        return;
    const auto origin = m_vertexIndex.find(m_shollOrigin);
    const auto component = m_componentOf.find(m_shollOrigin);
    if (origin == m_vertexIndex.end() || component == m_componentOf.end())
        return;
    const glm::vec3 centre = ShollPositionOf(m_graph.vertices[size_t(origin->second)]);
    float largest = 0.0f;
    if (const auto members = m_componentMembers.find(component->second); members != m_componentMembers.end())
        for (int64_t id : members->second)
            if (const auto index = m_vertexIndex.find(id); index != m_vertexIndex.end())
                largest = std::max(largest, glm::length(ShollPositionOf(m_graph.vertices[size_t(index->second)]) - centre));
    const int32_t count = CeilToInt(largest / interval);
    if (count > kMaxShollSpheres)
    {
        // A too small interval switches the spheres off rather than clamping them.
        m_shollRadius = 0.0f;
        return;
    }
    m_shollSphereCount = count;
}

void SWCManager::ComputeShollAnalysis(const std::string& unit, CaptureManager* captureManager)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hasShollOrigin)
            return;
        const auto component = m_componentOf.find(m_shollOrigin);
        if (component == m_componentOf.end())
            return;
        const auto origin = m_vertexIndex.find(m_shollOrigin);
        const glm::vec3 centre =
            origin == m_vertexIndex.end() ? glm::vec3(0.0f) : ShollPositionOf(m_graph.vertices[size_t(origin->second)]);
        static const std::vector<int64_t> kNone;
        const auto found = m_componentMembers.find(component->second);
        const std::vector<int64_t>& members = found == m_componentMembers.end() ? kNone : found->second;

        const float interval = m_shollRadius;
        const bool counting = IsUsableInterval(interval);
        const float reciprocal = counting ? 1.0f / interval : 0.0f;
        std::vector<int32_t> crossings(size_t(std::max(m_shollSphereCount, 0)) + 1, 0);
        int64_t total = 0;
        double length = 0.0;
        for (const auto& [first, second] : m_edgeIndexPairs)
        {
            const SWCP::Vertex& child = m_graph.vertices[size_t(second)];
            if (std::find(members.begin(), members.end(), child.id) == members.end())
                continue;
            const SWCP::Vertex& parent = m_graph.vertices[size_t(first)];
            length += double(glm::length(ShollPositionOf(parent) - ShollPositionOf(child)));
            if (!counting)
                continue;
            const int32_t sC = CeilToInt(glm::length(centre - ShollPositionOf(child)) * reciprocal);
            const int32_t sP = CeilToInt(glm::length(centre - ShollPositionOf(parent)) * reciprocal);
            // Spheres lo .. hi-1 (never sphere 0) are crossed; those past the
            // count still add to the total.
            const int64_t lo = std::max(std::min(sC, sP), 1);
            const int64_t hi = std::max(sC, sP);
            if (hi <= lo)
                continue;
            total += hi - lo;
            for (int64_t j = lo; j < hi && j < int64_t(crossings.size()); ++j)
                ++crossings[size_t(j)];
        }

        text += "# Dendrite Length: " + Format("%f", length) + unit + "\r\n";
        text += "# Total Intersections: " + Format("%d", int32_t(std::min<int64_t>(total, INT32_MAX))) + "\r\n";
        text += "Sphere Number, Radius (" + (unit.empty() ? std::string("units") : unit) +
                "), Intersection Count\r\n";
        for (int32_t v = 1; v <= m_shollSphereCount; ++v)
            text += Format("%d, %.2f, %d\r\n", v, double(float(v) * interval), crossings[size_t(v)]);
    }

    const std::string baseName = "sholl_" + TQ::FileSystem::GenDateTimeSecStr();
    TQ::FileHandle file =
        TQ::FileSystem::OpenFile(baseName + ".csv", TQ::IFile::FILE_WRITE, TQ::Location::Documents);
    if (!file.Valid())
        LogMessage(2, "The Sholl table \"%s\" cannot be created", file.GetPath().string().c_str());
    else if (!file.WriteString(text))
        LogMessage(2, "The Sholl table \"%s\" could not be written whole", file.GetPath().string().c_str());
    file.Close();

    if (!captureManager)
    {
        LogMessage(2, "No capture manager: the Sholl picture is not taken");
        return;
    }
    // The receiver lives in the capture manager, which therefore outlives the callback.
    auto receiver = std::make_shared<FrameCallbackReceiver>(
        glm::ivec2(kShollPictureSize), false, [captureManager, baseName](Raster frame) {
            captureManager->SetIsThumbnailCapture(false);
            TaskManager::GetInstance().PushFront(new Task([frame, baseName](Task::OnComplete&) {
                const Raster picture = frame.Resize(glm::ivec3(kShollPictureSize, kShollPictureSize, 1));
                WritePngFile(picture, baseName + ".png", TQ::Location::Documents, true);
            }));
        });
    captureManager->SetReciever(receiver);
    captureManager->SetIsThumbnailCapture(true);
}
