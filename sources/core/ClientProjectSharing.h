#pragma once

#include "projects/IProjectHost.h"

class MultiplayerClient;

// What the projects share, handed to the multiplayer client's senders: the main or
// the attached item by the project's attached flag.
class ClientProjectSharing : public IProjectSharing
{
public:
    explicit ClientProjectSharing(MultiplayerClient& client) : m_client(client) {}

    void UpdateProjectTransform(bool attached, const glm::mat4& matrix) override;
    void UpdateColorMatrix(bool attached, const glm::ivec4& ids) override;
    void UpdateTimepointID(bool attached, int frame) override;
    void UpdateIsMoviePlaying(bool attached, bool playing) override;
    void UpdateFrameHz(bool attached, uint8_t index) override;
    // One cut-plane item serves both projects.
    void UpdateCutplanes(bool attached, const std::vector<glm::vec4>& planes) override;
    void UpdateShaderVariant(bool attached, int variant) override;
    void UpdateShaderRenderID(bool attached, int render) override;
    void UpdateShaderUniforms(bool attached, const std::string& settings) override;
    void UpdatePaletteHash(bool attached, const std::string& name) override;
    void UpdateRasterPalette(const Raster& palette) override;
    void UpdateTransferFunction(const std::vector<std::pair<float, glm::vec3>>& colors,
                                const std::vector<std::pair<float, float>>& opacities) override;
    void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& arrows) override;
    void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& boxes) override;
    void UpdateLabels(const std::vector<StateSync::PlacedLabel>& labels) override;
    void UpdateAngleMeasurements(const std::vector<MeasurementAngle>& angles) override;
    void UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& measurements) override;
    void UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& points) override;
    void UpdateCountingPointColorMap(const std::map<int, int>& counts) override;
    void UpdateCountingPointUniqueID(int32_t nextID) override;
    void UpdateROI(const glm::vec3& min, const glm::vec3& max, bool locked, bool overlapMasks) override;
    void UpdateMVDSource(uint8_t source) override;
    void UpdateMVDTransform(const glm::mat4& transform) override;
    void UpdateMVDAxisIndex(const glm::ivec4& axes) override;
    void UpdateRayCasterTransform(const glm::mat4& transform) override;
    void UpdateIsRayCasterSaved(bool saved) override;
    void UpdateSurfaceTagOpacities(const std::map<std::string, float>& opacities) override;
    void UpdateSurfaceGlobalOpacity(float opacity) override;
    void UpdateSelectedMesh(const std::string& mesh) override;
    void UpdateMeshTransforms(const std::string& mesh, const glm::mat4& transform) override;
    void UpdateMeshSetTransform(bool attached, const glm::mat4& transform) override;
    void UpdateMultiTrackingHash(const std::string& hash) override;
    void UpdateMultiTrackingSeries(const OnionTrackingManager& store) override;
    void ClearMultiTrackingSeries() override;
    void UpdateDrawingPoints(const StateSync::DrawingNodeRecord& node) override;

private:
    MultiplayerClient& m_client;
};
