#pragma once

#include "foundation/raycaster/RayCasterHost.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class GeometryRenderer;
class IGeometrySharer;
class Raster;

namespace TQ
{
class Texture;
}

// Measures a sheet-like sample inside the volume. A box (the site) is placed
// across the sheet; a square grid of parallel rays samples the box from its top
// face (box-local y = +1) to its bottom face; the ray caster finds where each
// ray enters and leaves the material, builds the front and back surfaces,
// measures the thickness along the mean surface normal and classifies the
// voxels of the box region against the surfaces. Everything runs on the frame
// thread.
class RayCaster
{
public:
    // The two refresh requests of the tool menu, one per display state.
    using ModeFlags = std::pair<bool, bool>;

    struct SiteLabel
    {
        glm::ivec2 size{0};
        std::shared_ptr<TQ::Texture> texture;
        glm::mat4 placement{1.0f};
    };

    struct SavedSite
    {
        float avgThickness = 0.0f;
        float avgGray = 0.0f;
        float porosity = 0.0f;
        double boxGraySum = 0.0;
        float crossSectionArea = 0.0f;
        double coreVoxelCount = 0.0;
        double coreGraySum = 0.0;
        glm::mat4 placement{1.0f};
        // False when the measurement had no defined thickness or porosity.
        bool available = false;
    };

    // Per ray: local y of the front face, local y of the back face (the measured
    // thickness after casting) and the thickness ratio (-1: not measured).
    struct RayHit
    {
        float front = 0.0f;
        float back = 0.0f;
        float ratio = 0.0f;
    };

    // The region reads stay below this many bytes by moving to coarser levels.
    static constexpr double kRegionByteLimit = 1000000.0;
    // A followed placement is sampled within the frame; the octree gets at most this
    // many update-and-draw passes (about a second) to deliver the samples.
    static constexpr int kFollowPassLimit = 240;
    // Side of the export's picture, in pixels.
    static constexpr int kExportPictureSize = 1024;
    static constexpr int kExportMessageMs = 2000;

    // The physical properties of one site.
    struct SiteProperties
    {
        float thicknessUm = 0.0f;
        float sampleWeight = 0.0f;
        float coreMass = 0.0f;
        float coreVolume = 0.0f;
        float basisWeight = 0.0f;
        float density = 0.0f;
        float capacity = 0.0f;
        // The ratio of gray level to density this site calibrates (without the
        // stored ratio in use).
        float calibratedRatio = 0.0f;
    };
    // Voxel volume (to cubic centimetres) and thickness (to micrometres) factors of a
    // unit; 1 and 1 for others.
    static glm::vec2 UnitFactors(const std::string& unit);
    // The properties of a site with these averages and sums in the sample.
    static SiteProperties ComputeProperties(const RayCasterSample& sample, const SavedSite& site);
    // The five lines shown beside a saved site.
    static std::string FormatResultsText(const RayCasterSample& sample, const SavedSite& site,
                                         const SiteProperties& properties);
    // The export's header line (Latin-1, without its line end) and one row.
    static std::string CsvHeader(const std::string& unit);
    static std::string CsvRow(const RayCasterSample& sample, int32_t key, const SavedSite& site);

    explicit RayCaster(IRayCasterHost* host);
    ~RayCaster();
    RayCaster(const RayCaster&) = delete;
    RayCaster& operator=(const RayCaster&) = delete;

    void SetModelMatrix(const glm::mat4& matrix) { m_modelMatrix = matrix; }
    glm::mat4 GetModelMatrix() const { return m_modelMatrix; }
    void SetCasting(bool casting) { m_casting = casting; }
    bool GetCasting() const { return m_casting; }
    // Samples of the current placement are present; the tool places nothing new
    // then.
    bool IsBusy() const { return m_hasRays; }
    void SetModeFlags(ModeFlags flags) { m_modeFlags = flags; }
    ModeFlags GetModeFlags() const { return m_modeFlags; }
    void SetMenuRefreshFlags(ModeFlags flags) { SetModeFlags(flags); }
    ModeFlags GetMenuRefreshFlags() const { return GetModeFlags(); }

    // Low and high fractions of the box height from the top face, stored as
    // given.
    void SetDistanceThresholds(const glm::vec2& thresholds);
    glm::vec2 GetDistanceThresholds() const { return m_distanceThresholds; }
    void SetShowRays(bool show) { m_showRays = show; }
    bool GetShowRays() const { return m_showRays; }
    void SetSkipPreview(bool skip) { m_skipPreview = skip; }
    bool GetSkipPreview() const { return m_skipPreview; }
    void SetRayMode(int mode) { m_rayMode = mode; }
    int GetRayMode() const { return m_rayMode; }

    std::vector<glm::vec4> GetIntensityProfile() const { return m_intensityProfile; }
    const std::vector<float>& GetMeanProfile() const { return m_meanProfile; }
    // Edge lengths of the box in the project's unit.
    glm::vec3 GetBoxSize() const;
    glm::vec3 GetSiteSize() const { return GetBoxSize(); }

    void ResetSites();
    void SaveSite();
    void CommitActiveSite() { SaveSite(); }
    void DeleteSavedSites();
    void ClearSavedResults() { DeleteSavedSites(); }
    void ClearSiteLabels();
    void ClearSavedSites() { ClearSiteLabels(); }

    // One request writes one CSV file and one picture; it stays pending until the
    // picture has been written.
    void RequestExport();
    bool IsExportPending() const { return m_exportPending->load(); }
    bool IsExportRequested() const { return IsExportPending(); }

    // The per-frame step: drives a placement to its results, follows a shared
    // placement, casts on launch and draws the sites.
    void Update(float dt);
    // Computes the properties of the current measurement, may recalibrate the
    // project's density ratio, and appends the site's two labels.
    void BuildResultsText(const glm::mat4& placement);
    // Writes the CSV file of the saved sites and arms the picture; once per request.
    void ExportCSV();
    // The path of the last export, without its extension, relative to the Documents
    // location; empty before one.
    const std::string& GetLastExportBase() const { return m_lastExportBase; }

    // Drawing. The live box in the room (shared when a sharer is given), one box, the
    // measured rays and the labels of the saved sites.
    void DrawSites(const glm::mat4& box, IGeometrySharer* sharer = nullptr);
    static void DrawBox(GeometryRenderer& renderer, IGeometrySharer* sharer, const glm::mat4& box, float width);
    void DrawRays();
    void DrawSiteLabels(GeometryRenderer& renderer);
    // The colour of a measured ray of this thickness ratio.
    static glm::ivec4 RayColour(float ratio);

    // The samples of one pass: per ray in grid order, n values each.
    void SetBlockRanges(const std::vector<std::vector<float>>& values, const std::vector<std::vector<float>>& second,
                        const std::vector<std::vector<float>>& weights);
    void DetectSurfaces();
    void CastRays();

    // The placement of the cast on launch: a box across the top of the volume.
    static glm::mat4 ComputeLaunchPlacement(const RayCasterLaunchFrame& frame);
    // Square metres per square unit of the named unit; 1 for others.
    static double AreaUnitFactor(const std::string& unit);

    // The measurement of the current placement.
    float GetAvgThickness() const { return m_avgThickness; }
    double GetAvgGray() const { return m_avgGray; }
    double GetCoreGraySum() const { return m_coreGraySum; }
    double GetCoreVoxelCount() const { return m_coreVoxelCount; }
    float GetPorosity() const { return m_porosity; }
    double GetBoxGraySum() const { return m_boxGraySum; }
    float GetCrossSectionArea() const { return m_crossSectionArea; }
    int32_t GetMissCount() const { return m_missCount; }
    glm::vec3 GetMeanNormal() const { return m_meanNormal; }
    // False while the thickness or porosity is undefined (fewer than two rays per
    // side, no ray reaching the back surface, no core voxel).
    bool AreResultsAvailable() const { return m_resultsAvailable; }
    // The pyramid levels the last classification moved up to stay within its byte
    // limit.
    int GetRegionLevelsUp() const { return m_regionLevelsUp; }
    // Size in voxels of the raster the last classification read.
    glm::ivec3 GetRegionReadSize() const { return m_regionReadSize; }

    const std::vector<RayHit>& GetRayHits() const { return m_rayHits; }
    const std::vector<glm::vec2>& GetRayPositions() const { return m_rayPositions; }
    const std::vector<std::vector<float>>& GetRayValues() const { return m_rayValues; }
    const std::vector<std::vector<float>>& GetRayWeights() const { return m_rayWeights; }
    const std::vector<std::vector<float>>& GetRaySecond() const { return m_raySecond; }
    int32_t GetSamplesPerRay() const { return m_samplesPerRay; }
    // Rays per side of the current grid.
    int GetGridSide() const;

    // The sampling pass. The grid has about 0.8 rays per voxel of the given size
    // across the box's width, 1 to GetMaxSampleCount rays per side.
    void ComputeSampleCount(const glm::vec3& voxelSize);
    float GetMaxSampleCount() const { return 256.0f; }
    glm::vec2 GetSampleCount() const { return m_sampleCount; }
    void SetSampleCount(const glm::vec2& count) { m_sampleCount = count; }
    // Enlarged sampling pass: the placement before the enlargement.
    void SetPass(bool expanded, const glm::mat4& savedModelMatrix);
    void SetPass(int expanded, const glm::mat4& savedModelMatrix) { SetPass(expanded != 0, savedModelMatrix); }
    // The volume is drawn with the result colour map: samples are present, a map
    // exists and a slice of it is selected.
    bool IsCasting() const { return m_hasRays && m_resultRaster != nullptr && m_rayMode != 3; }
    // Selects the result colour map (8-bit RGBA, one slice per map mode 0 to 2).
    void SetResultRaster(std::shared_ptr<Raster> raster) { m_resultRaster = std::move(raster); }
    // Uploads the selected slice to the map's texture on texture unit 5.
    void UploadResultTexture();
    bool IsPassExpanded() const { return m_passExpanded; }

    const std::map<int32_t, SavedSite>& GetSavedSites() const { return m_savedSites; }
    // An absent key is created as an all-zero site with an identity placement.
    SavedSite& GetSavedSite(int32_t key) { return m_savedSites[key]; }
    int32_t GetNextSiteKey() const { return m_nextSiteKey; }
    std::vector<SiteLabel>& GetResultLabels() { return m_resultLabels; }
    std::vector<SiteLabel>& GetNumberLabels() { return m_numberLabels; }
    bool GetLaunched() const { return m_launched; }
    unsigned GetTexture() const { return m_texture; }

private:
    void MarkMenus() { m_modeFlags = {true, true}; }
    void FollowSharedPlacement();
    void SampleFollowedPlacement(const glm::mat4& transform);
    void CastOnLaunch();
    void DrawSavedSites();
    SavedSite CurrentSite() const;
    void MedianFilter(int halfWidth);
    void TrimExpandedPass(int halfWidth);
    glm::vec3 BoxPoint(const glm::vec3& local) const { return glm::vec3(m_modelMatrix * glm::vec4(local, 1.0f)); }
    void MeasureThickness(const std::vector<glm::vec3>& front, const std::vector<glm::vec3>& back,
                          const std::vector<uint32_t>& triangles);
    void ClassifyRegion(const RayCasterVolume& volume, const std::vector<glm::vec3>& front,
                        const std::vector<glm::vec3>& back, const std::vector<uint32_t>& triangles);

    IRayCasterHost* m_host = nullptr;
    ModeFlags m_modeFlags{false, false};
    glm::vec2 m_distanceThresholds{0.0f, 1.0f};
    std::vector<glm::vec4> m_intensityProfile;
    std::vector<float> m_meanProfile;
    std::vector<std::vector<float>> m_rayValues;
    std::vector<std::vector<float>> m_rayWeights;
    // Kept from the sampling pass, not used.
    std::vector<std::vector<float>> m_raySecond;
    std::vector<RayHit> m_rayHits;
    std::vector<glm::vec2> m_rayPositions;
    std::shared_ptr<Raster> m_resultRaster;
    bool m_casting = false;
    // Cleared by the picture's task on a worker; shared so that a late task finds
    // it after the ray caster is gone.
    std::shared_ptr<std::atomic<bool>> m_exportPending = std::make_shared<std::atomic<bool>>(false);
    // The pending export's file and capture are done.
    bool m_exportWritten = false;
    std::string m_lastExportBase;
    // A shared placement whose samples did not arrive; it is not tried again.
    glm::mat4 m_droppedShared{0.0f};
    bool m_showRays = true;
    float m_avgThickness = 0.0f;
    double m_avgGray = 0.0;
    double m_coreGraySum = 0.0;
    double m_coreVoxelCount = 0.0;
    float m_porosity = 0.0f;
    double m_boxGraySum = 0.0;
    float m_crossSectionArea = 0.0f;
    int32_t m_missCount = 0;
    bool m_hasRays = false;
    bool m_needsDetect = false;
    bool m_launched = false;
    bool m_skipPreview = true;
    bool m_passExpanded = false;
    glm::mat4 m_savedModelMatrix{1.0f};
    glm::vec3 m_meanNormal{0.0f};
    glm::mat4 m_modelMatrix{0.0f};
    glm::vec2 m_sampleCount{3.0f, 3.0f};
    int32_t m_samplesPerRay = 256;
    unsigned m_texture = 0;
    int32_t m_rayMode = 0;
    std::map<int32_t, SavedSite> m_savedSites;
    std::vector<SiteLabel> m_resultLabels;
    std::vector<SiteLabel> m_numberLabels;
    int32_t m_nextSiteKey = 0;
    bool m_resultsAvailable = false;
    int m_regionLevelsUp = 0;
    glm::ivec3 m_regionReadSize{0};
};
