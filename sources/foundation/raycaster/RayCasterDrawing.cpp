#include "foundation/raycaster/RayCaster.h"

#include "foundation/voxels/raster/Raster.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "geometryrenderer/IGeometrySharer.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <array>

namespace
{
const glm::ivec4 kGrey(127, 127, 127, 127);
const glm::ivec4 kWhite(255, 255, 255, 255);
constexpr float kSiteLineWidth = 0.003f;
constexpr float kRayWidth = 0.005f;
constexpr float kConeTip = 0.0006f;
constexpr float kConeBase = 0.006f;
constexpr float kMarkerSize = 0.006f;
constexpr float kConeLength = 0.05f;
constexpr float kNumberLabelFactor = 0.002f;
constexpr float kResultLabelFactor = 0.001f;
constexpr GLenum kResultMapUnit = GL_TEXTURE5;

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// A box corner is coloured by the signs of its local coordinates.
glm::ivec4 CornerColour(const glm::vec3& local)
{
    return {local.x > 0.0f ? 255 : 0, local.y > 0.0f ? 255 : 0, local.z > 0.0f ? 255 : 0, 255};
}

void CommitLines(GeometryRenderer& renderer, IGeometrySharer* sharer)
{
    if (sharer != nullptr)
        sharer->ShareLines(renderer);
    renderer.CommitLines();
}
} // namespace

glm::ivec4 RayCaster::RayColour(float ratio)
{
    return {static_cast<int>(63.0f + 192.0f * ratio), static_cast<int>(255.0f * ratio),
            static_cast<int>(127.0f * ratio), 255};
}

void RayCaster::DrawBox(GeometryRenderer& renderer, IGeometrySharer* sharer, const glm::mat4& box, float width)
{
    const auto add = [&](const glm::vec3& local) { renderer.AddVertex(Apply(box, local), width, CornerColour(local)); };
    for (float z : {-1.0f, 1.0f})
    {
        for (const glm::vec2& xy : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1),
                                    glm::vec2(-1, -1)})
            add(glm::vec3(xy, z));
        CommitLines(renderer, sharer);
    }
    for (const glm::vec2& xy : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
    {
        add(glm::vec3(xy, -1.0f));
        add(glm::vec3(xy, 1.0f));
        CommitLines(renderer, sharer);
    }
}

void RayCaster::DrawSites(const glm::mat4& box, IGeometrySharer* sharer)
{
    if (m_host == nullptr || !m_host->HasCurrentProject())
        return;
    GeometryRenderer* renderer = m_host->GetRoomRenderer();
    RayCasterDrawFrame frame;
    if (renderer == nullptr || !m_host->GetDrawFrame(frame))
        return;
    const glm::mat4 w = frame.correctedTransform * box;
    DrawBox(*renderer, sharer, w, kSiteLineWidth);

    // Cones on the top face point the way the rays enter.
    const glm::vec3 axis(w[1]);
    const glm::vec3 d = glm::length(axis) > 0.0f ? kConeLength * glm::normalize(axis) : glm::vec3(0.0f);
    for (const glm::vec3& local : {glm::vec3(1, 1, 1), glm::vec3(-1, 1, 1), glm::vec3(1, 1, -1), glm::vec3(-1, 1, -1)})
    {
        const glm::vec3 corner = Apply(w, local);
        renderer->AddVertex(corner, kConeTip, kGrey);
        renderer->AddVertex(corner + d, kConeBase, kGrey);
        if (sharer != nullptr)
            sharer->ShareCylinders(*renderer);
        renderer->CommitCylinders();
    }

    // Spheres on the edges where the two threshold planes cut the box.
    const float y0 = 1.0f - 2.0f * m_distanceThresholds.x;
    const float y1 = 1.0f - 2.0f * m_distanceThresholds.y;
    for (float y : {y0, y1})
        for (const glm::vec2& xz : {glm::vec2(-1, 1), glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1)})
            renderer->AddVertex(Apply(w, glm::vec3(xz.x, y, xz.y)), kMarkerSize, kGrey);
    if (sharer != nullptr)
        sharer->ShareSpheres(*renderer);
    renderer->CommitSpheres();
}

void RayCaster::DrawRays()
{
    if (m_host == nullptr || !m_host->HasCurrentProject())
        return;
    GeometryRenderer* renderer = m_host->GetProjectRenderer();
    if (renderer == nullptr)
        return;
    const size_t rays = std::min(m_rayHits.size(), m_rayPositions.size());
    for (size_t i = 0; i < rays; ++i)
    {
        const RayHit& hit = m_rayHits[i];
        if (!(hit.ratio >= 0.0f))
            continue;
        const glm::vec2 p = m_rayPositions[i];
        const glm::vec3 front = BoxPoint(glm::vec3(p.x, hit.front, p.y));
        const glm::ivec4 colour = RayColour(hit.ratio);
        renderer->AddVertex(front, kRayWidth, colour);
        renderer->AddVertex(front + hit.back * m_meanNormal, kRayWidth, colour);
        renderer->CommitLines();
    }
}

void RayCaster::DrawSiteLabels(GeometryRenderer& renderer)
{
    RayCasterDrawFrame frame;
    if (m_host == nullptr || !m_host->GetDrawFrame(frame))
        return;
    // While an export is pending the picture shows the site numbers of the file.
    const bool numbers = IsExportPending();
    const std::vector<SiteLabel>& labels = numbers ? m_numberLabels : m_resultLabels;
    const float factor = numbers ? kNumberLabelFactor : kResultLabelFactor;
    const float size = frame.scale / frame.inverseMaxExtent * factor;
    for (const SiteLabel& label : labels)
    {
        renderer.AddVertex(Apply(label.placement, glm::vec3(1.3f, 1.0f, 1.3f)), size, kWhite);
        renderer.SetTexture(label.texture, label.size, label.size / 2);
        renderer.CommitBillboards();
    }
}

void RayCaster::DrawSavedSites()
{
    GeometryRenderer* renderer = m_host != nullptr ? m_host->GetProjectRenderer() : nullptr;
    if (renderer == nullptr)
        return;
    // The saved boxes are the user's own: nothing of them is shared.
    for (int32_t key = 0; key < static_cast<int32_t>(m_savedSites.size()); ++key)
        DrawBox(*renderer, nullptr, m_savedSites[key].placement, kSiteLineWidth);
    DrawSiteLabels(*renderer);
}

void RayCaster::UploadResultTexture()
{
    if (m_resultRaster == nullptr || !m_resultRaster->Valid() || m_rayMode < 0 || m_rayMode > 2)
        return;
    const glm::ivec3 size = m_resultRaster->GetSize();
    // A map without the selected slice has nothing to upload.
    if (size.z <= m_rayMode || m_resultRaster->GetBytesPerVoxel() != 4)
        return;
    const size_t offset = static_cast<size_t>(m_resultRaster->GetBytesPerVoxel()) * static_cast<size_t>(size.x) *
                          static_cast<size_t>(size.y) * static_cast<size_t>(m_rayMode);
    glActiveTexture(kResultMapUnit);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 m_resultRaster->GetData() + offset);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
}
