#include "core/ClientProjectSharing.h"

#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "foundation/voxels/raster/Raster.h"
#include "multiplayer/MultiplayerClient.h"
#include "projectfileio/metadata/ColorPoint.h"

void ClientProjectSharing::UpdateProjectTransform(bool attached, const glm::mat4& matrix)
{
    if (attached)
        m_client.UpdateAttachedProjectTransform(matrix);
    else
        m_client.UpdateProjectTransform(matrix);
}

void ClientProjectSharing::UpdateColorMatrix(bool attached, const glm::ivec4& ids)
{
    if (attached)
        m_client.UpdateAttachedColorMatrix(ids);
    else
        m_client.UpdateColorMatrix(ids);
}

void ClientProjectSharing::UpdateTimepointID(bool attached, int frame)
{
    const auto id = static_cast<uint32_t>(frame);
    if (attached)
        m_client.UpdateAttachedTimepointID(id);
    else
        m_client.UpdateTimepointID(id);
}

void ClientProjectSharing::UpdateIsMoviePlaying(bool attached, bool playing)
{
    if (attached)
        m_client.UpdateIsAttachedMoviePlaying(playing);
    else
        m_client.UpdateIsMoviePlaying(playing);
}

void ClientProjectSharing::UpdateFrameHz(bool attached, uint8_t index)
{
    if (attached)
        m_client.UpdateAttachedFrameHz(index);
    else
        m_client.UpdateFrameHz(index);
}

void ClientProjectSharing::UpdateCutplanes(bool /*attached*/, const std::vector<glm::vec4>& planes)
{
    std::vector<glm::vec4> sent = planes;
    m_client.UpdateCutplanes(sent);
}

void ClientProjectSharing::UpdateShaderVariant(bool attached, int variant)
{
    if (attached)
        m_client.UpdateAttachedShaderVariant(variant);
    else
        m_client.UpdateShaderVariant(variant);
}

void ClientProjectSharing::UpdateShaderRenderID(bool attached, int render)
{
    if (attached)
        m_client.UpdateAttachedShaderRenderID(render);
    else
        m_client.UpdateShaderRenderID(render);
}

void ClientProjectSharing::UpdateShaderUniforms(bool attached, const std::string& settings)
{
    if (attached)
        m_client.UpdateAttachedShaderUniforms(settings);
    else
        m_client.UpdateShaderUniforms(settings);
}

void ClientProjectSharing::UpdatePaletteHash(bool attached, const std::string& name)
{
    if (attached)
        m_client.UpdateNewAttachedColorPalette(name);
    else
        m_client.UpdateNewColorPalette(name);
}

void ClientProjectSharing::UpdateRasterPalette(const Raster& palette)
{
    m_client.UpdateRasterPalette(palette);
}

void ClientProjectSharing::UpdateTransferFunction(const std::vector<std::pair<float, glm::vec3>>& colors,
                                                  const std::vector<std::pair<float, float>>& opacities)
{
    m_client.UpdateTransferFunctionColors(colors);
    m_client.UpdateTransferFunctionOpacity(opacities);
}

void ClientProjectSharing::UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& arrows)
{
    m_client.UpdateArrowDecorations(arrows);
}

void ClientProjectSharing::UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& boxes)
{
    m_client.UpdateBoxDecorations(boxes);
}

void ClientProjectSharing::UpdateLabels(const std::vector<StateSync::PlacedLabel>& labels)
{
    m_client.UpdateLabels(labels);
}

void ClientProjectSharing::UpdateAngleMeasurements(const std::vector<MeasurementAngle>& angles)
{
    m_client.UpdateAngleMeasurements(angles);
}

void ClientProjectSharing::UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& measurements)
{
    m_client.UpdateLengthMeasurements(measurements);
}

void ClientProjectSharing::UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& points)
{
    m_client.UpdateCountingPoints(points);
}

void ClientProjectSharing::UpdateCountingPointColorMap(const std::map<int, int>& counts)
{
    m_client.UpdateCountingPointColorMap(counts);
}

void ClientProjectSharing::UpdateCountingPointUniqueID(int32_t nextID)
{
    m_client.UpdateCountingPointUniqueID(nextID);
}

void ClientProjectSharing::UpdateROI(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks)
{
    m_client.UpdateROI({min, max}, locked, overlapMasks);
}

void ClientProjectSharing::UpdateMVDSource(uint8_t source)
{
    m_client.UpdateMVDSource(source);
}

void ClientProjectSharing::UpdateMVDTransform(const glm::mat4& transform)
{
    m_client.UpdateMVDTransform(transform);
}

void ClientProjectSharing::UpdateMVDAxisIndex(const glm::ivec4& axes)
{
    m_client.UpdateMVDAxisIndex(axes);
}

void ClientProjectSharing::UpdateRayCasterTransform(const glm::mat4& transform)
{
    m_client.UpdateRayCasterTransform(transform);
}

void ClientProjectSharing::UpdateIsRayCasterSaved(bool saved)
{
    m_client.UpdateIsRayCasterSaved(saved);
}

void ClientProjectSharing::UpdateSurfaceTagOpacities(const std::map<std::string, float>& opacities)
{
    m_client.UpdateSurfaceTagOpacities(opacities);
}

void ClientProjectSharing::UpdateSurfaceGlobalOpacity(float opacity)
{
    m_client.UpdateSurfaceGlobalOpacity(opacity);
}

void ClientProjectSharing::UpdateSelectedMesh(const std::string& mesh)
{
    m_client.UpdateSelectedMesh(mesh);
}

void ClientProjectSharing::UpdateMeshTransforms(const std::string& mesh, const glm::mat4& transform)
{
    m_client.UpdateMeshTransforms(mesh, transform);
}

void ClientProjectSharing::UpdateMeshSetTransform(bool attached, const glm::mat4& transform)
{
    if (attached)
        m_client.UpdateAttachedMeshTransform(transform);
    else
        m_client.UpdateMeshTransform(transform);
}

void ClientProjectSharing::UpdateMultiTrackingHash(const std::string& hash)
{
    m_client.UpdateMultiTrackingHash(hash);
}

void ClientProjectSharing::UpdateMultiTrackingSeries(const OnionTrackingManager& store)
{
    m_client.UpdateMultiTrackingSeries(store.GetMultiTrackingPoints());
}

void ClientProjectSharing::ClearMultiTrackingSeries()
{
    m_client.UpdateMultiTrackingSeries({});
}

void ClientProjectSharing::UpdateDrawingPoints(const StateSync::DrawingNodeRecord& node)
{
    m_client.UpdateDrawingPoints(node);
}
