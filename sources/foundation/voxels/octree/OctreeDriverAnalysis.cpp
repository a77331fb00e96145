#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/ProgramUniforms.h"
#include "foundation/voxels/octree/VolumeAnalysis.h"
#include "foundation/voxels/octree/VolumeAnalysisRender.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/BlockTree.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <json/json.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace ProgramUniforms;

enum class AnalysisRequest
{
    Histogram,
    Coloc,
    Count,
    IntenVsDis,
    Mask
};

// Storage binding points of the passes' result buffers.
constexpr GLuint kIntenVsDisBinding = 1;
constexpr GLuint kColocBinding = 2;
constexpr GLuint kCountBinding = 3;
constexpr GLuint kHistogramBinding = 4;
constexpr int kMaxDistanceIntervals = 512;
constexpr GLuint kMaskImageUnit = 2;

RenderSchemes::Render* ActiveRender(RenderSchemes* schemes)
{
    return schemes != nullptr && schemes->GetRenderCount() > 0 ? &schemes->GetCurrentRender() : nullptr;
}

// A zero-filled storage buffer of `count` 32-bit values bound at `binding`; 0 when
// it cannot be made.
GLuint CreateResultBuffer(size_t count, GLuint binding)
{
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    if (buffer == 0)
        return 0;
    // Earlier errors are not this allocation's; a failed one must not read back as zeros.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    glNamedBufferData(buffer, GLsizeiptr(count * sizeof(uint32_t)), nullptr, GL_DYNAMIC_READ);
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteBuffers(1, &buffer);
        return 0;
    }
    const uint32_t zero = 0;
    glClearNamedBufferData(buffer, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
    return buffer;
}

std::vector<uint32_t> ReadResultBuffer(GLuint buffer, size_t count, GLuint binding)
{
    std::vector<uint32_t> values(count, 0u);
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    glGetNamedBufferSubData(buffer, 0, GLsizeiptr(count * sizeof(uint32_t)), values.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
    glDeleteBuffers(1, &buffer);
    return values;
}

glm::vec4 LogUnitsOf(const glm::ivec4& bins, int channels, float beyond)
{
    glm::vec4 values(beyond);
    for (int c = 0; c < std::min(channels, VolumeAnalysis::kMaxChannels); ++c)
        values[c] = VolumeAnalysis::LogUnitOfBin(bins[c]);
    return values;
}

std::vector<float> ChannelOf(const std::vector<glm::vec4>& histogram, int c)
{
    std::vector<float> channel(histogram.size());
    for (size_t b = 0; b < histogram.size(); ++b)
        channel[b] = histogram[b][c];
    return channel;
}
} // namespace

void OctreeDriver::SetCreateHistogram(bool request, int type, bool updateMaskStatistics)
{
    if (m_histogramRequested)
        return;
    if (type < 0 || type > 3)
    {
        LogMessage(LogWarning, "Histogram type %d ignored.", type);
        return;
    }
    m_histogramRequested = request;
    m_histogramType = type;
    m_updateMaskStatistics = updateMaskStatistics;
}

void OctreeDriver::DropPlainHistogramRequest()
{
    if (m_histogramRequested && m_histogramType == 0 && !m_updateMaskStatistics)
        m_histogramRequested = false;
}

void OctreeDriver::ResetHistogram()
{
    const int channels = AnalysisChannelCount();
    for (int c = 0; c < VolumeAnalysis::kMaxChannels; ++c)
        m_averageIntensities[c] = c < channels ? 0.0f : -1.0f;
    m_porosity = 0.0f;
    m_histogram.assign(size_t(VolumeAnalysis::kBins), glm::vec4(0.0f));
}

void OctreeDriver::SetAutoWindowSaturatedPercentage(const glm::vec2& fractions)
{
    m_saturatedFractions = VolumeAnalysis::SaturatedFractions(fractions);
}

glm::mat4 OctreeDriver::GetColorMatrix() const
{
    const DenseVoxelRenderer* dvr = GetDvr();
    return dvr != nullptr ? dvr->GetColorMatrix() : glm::mat4(1.0f);
}

int OctreeDriver::AnalysisChannelCount() const
{
    if (m_nodeCount == 0)
        return 1;
    return std::clamp(int(m_project.GetChannelCount()), 1, VolumeAnalysis::kMaxChannels);
}

IVolumeAnalysisHost* OctreeDriver::GetAnalysisHost() const
{
    return m_core != nullptr ? m_core->GetAnalysisHost() : nullptr;
}

bool OctreeDriver::AnyAnalysisRequested() const
{
    return m_histogramRequested || m_colocRequested || m_countRequested || m_intenVsDisRequested ||
           m_maskPassRequested;
}

void OctreeDriver::ReadBackHistogram(const std::vector<uint32_t>& values, const std::vector<float>& weights)
{
    const int channels = AnalysisChannelCount();
    const int type = m_histogramType;
    const int bins = type == 3 ? VolumeAnalysis::kIntensityListBins : VolumeAnalysis::kBins;
    VolumeAnalysis::HistogramResult result;
    if (!VolumeAnalysis::SumHistogram(values, weights, channels, bins, result))
    {
        LogMessage(LogWarning, "Histogram read-back of %zu values discarded.", values.size());
        return;
    }
    m_porosity = result.porosity;
    IVolumeAnalysisHost* host = GetAnalysisHost();
    if (type == 3)
    {
        m_intensityList = VolumeAnalysis::IntensityList(result.histogram);
        m_histogramType = 0;
        m_histogramReady = false;
        m_histogramRequested = false;
        m_intensityListReady = true;
        if (host != nullptr)
            host->CreateMeshByIntensity();
        return;
    }
    VolumeAnalysis::NormaliseHistogram(result, channels);
    m_histogram = result.histogram;
    RenderSchemes::Render* render = ActiveRender(m_renderSchemes);
    const bool colorRgb = render != nullptr && render->IsOptionEnabled("COLORRGB");
    if (type == 1 || type == 2)
    {
        glm::ivec4 low(0), high(255);
        for (int c = 0; c < channels; ++c)
        {
            const std::vector<float> h = ChannelOf(m_histogram, c);
            if (type == 1)
                std::tie(low[c], high[c]) = m_autoWindowCountsEmpty
                                                ? VolumeAnalysis::AutoWindowBinsCountingEmpty(h, m_saturatedFractions)
                                                : VolumeAnalysis::AutoWindowBins(h, m_saturatedFractions);
            else
                low[c] = VolumeAnalysis::AutoThresholdBin(h);
        }
        if (render != nullptr && type == 1)
            VolumeAnalysis::WriteAutoWindow(*render, colorRgb, channels,
                                            LogUnitsOf(low, channels, VolumeAnalysis::kLogUnitLow),
                                            LogUnitsOf(high, channels, 0.0f));
        else if (render != nullptr)
            VolumeAnalysis::WriteAutoThreshold(*render, colorRgb, channels,
                                               LogUnitsOf(low, channels, VolumeAnalysis::kLogUnitLow));
        // The next frame reads a plain histogram of the new settings.
        m_histogramType = 0;
        m_histogramReady = false;
        PublishAutoRender();
    }
    else
    {
        m_averageIntensities = VolumeAnalysis::AverageAndDisplayScale(m_histogram, channels);
        m_histogramReady = true;
        m_histogramRequested = false;
    }
    if (m_updateMaskStatistics)
    {
        if (host != nullptr)
            host->UpdateMaskMVD(m_maskID, m_histogram);
        m_updateMaskStatistics = false;
    }
}

void OctreeDriver::PublishAutoRender()
{
    IVolumeAnalysisHost* host = GetAnalysisHost();
    RenderSchemes::Render* render = ActiveRender(m_renderSchemes);
    if (host == nullptr)
        return;
    host->RebuildChannelControls();
    if (render == nullptr || host->IsNarrationPlaying())
        return;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    host->ShareShaderUniforms(Json::writeString(builder, render->Serialize()), m_isAttached);
}

void OctreeDriver::ReadBackColoc(const std::vector<uint32_t>& values, const std::vector<float>& weights)
{
    glm::vec2 coefficients(0.0f);
    if (!VolumeAnalysis::ColocCoefficients(values, weights, coefficients))
    {
        LogMessage(LogWarning, "Colocalisation read-back of %zu values discarded.", values.size());
        return;
    }
    m_colocCoefficients = coefficients;
    m_colocRequested = false;
    m_colocReady = true;
}

void OctreeDriver::ReadBackCount(const std::vector<uint32_t>& values, const std::vector<float>& weights)
{
    if (values.size() != weights.size() * size_t(VolumeAnalysis::kMaskIds))
    {
        LogMessage(LogWarning, "Mask volume read-back of %zu values discarded.", values.size());
        return;
    }
    IVolumeAnalysisHost* host = GetAnalysisHost();
    m_maskedVolume.assign(size_t(VolumeAnalysis::kMaskIds), 0.0f);
    if (host != nullptr)
        host->SetRoiMenusDirty();
    VolumeAnalysis::AccumulateMaskVolumes(values, weights, m_maskedVolume);
    if (host != nullptr)
    {
        host->SetRoiMenusDirty();
        host->CreateStackForMaskMVD();
    }
    m_countRequested = false;
}

void OctreeDriver::RunAnalysisPass()
{
    DenseVoxelRenderer* dvr = GetDvr();
    if (dvr == nullptr || !dvr->IsInitialised() || m_drawList.empty() || !AnyAnalysisRequested())
        return;
    const AnalysisRequest served = m_histogramRequested ? AnalysisRequest::Histogram
                                   : m_colocRequested   ? AnalysisRequest::Coloc
                                   : m_countRequested   ? AnalysisRequest::Count
                                   : m_intenVsDisRequested ? AnalysisRequest::IntenVsDis
                                                           : AnalysisRequest::Mask;
    IVolumeAnalysisHost* host = GetAnalysisHost();
    const int channels = AnalysisChannelCount();
    const size_t n = m_drawList.size();
    const int bins = m_histogramType == 3 ? VolumeAnalysis::kIntensityListBins : VolumeAnalysis::kBins;
    glm::ivec2 coloc(0, 1);
    if (served == AnalysisRequest::Coloc)
    {
        coloc = host != nullptr ? host->GetColocChannels() : glm::ivec2(0, 1);
        if (coloc.x < 0 || coloc.x >= channels || coloc.y < 0 || coloc.y >= channels)
        {
            LogMessage(LogWarning, "Colocalisation of channels %d and %d ignored: the volume has %d channels.",
                       coloc.x + 1, coloc.y + 1, channels);
            m_colocRequested = false;
            return;
        }
    }

    TQ::Shader* program = nullptr;
    size_t count = 0;
    GLuint binding = 0;
    glm::ivec2 samples(0);
    RayCaster* rays = m_core != nullptr ? m_core->GetRayCaster() : nullptr;
    glm::mat4 rayModel(1.0f);
    switch (served)
    {
    case AnalysisRequest::Histogram:
        program = dvr->GetHistogramProgram();
        count = n * (size_t(channels) * size_t(bins) + 1);
        binding = kHistogramBinding;
        break;
    case AnalysisRequest::Coloc:
        program = dvr->GetColocalProgram();
        count = n * 3;
        binding = kColocBinding;
        break;
    case AnalysisRequest::Count:
        program = dvr->GetCountProgram();
        count = n * size_t(VolumeAnalysis::kMaskIds);
        binding = kCountBinding;
        break;
    case AnalysisRequest::IntenVsDis:
    {
        program = dvr->GetIntenVsDisProgram();
        // Without the root's brick (or a ray caster) nothing is dispatched; the request waits.
        if (rays == nullptr || !m_nodes[0].grid.IsLoaded())
            return;
        int first = m_drawList.front().node;
        for (const DrawListEntry& entry : m_drawList)
            first = std::min(first, entry.node);
        const int levels = m_height - ProjectIO::BlockTree::LevelOfPath(m_treeK, first);
        const glm::vec3 voxelSize = m_project.GetVoxelSize();
        rays->ComputeSampleCount(voxelSize * std::ldexp(1.0f, levels));
        samples = glm::ivec2(rays->GetSampleCount());
        rayModel = rays->GetModelMatrix();
        const int filter = int(m_project.GetMedianFilterSize());
        if (samples.x > 0 && float(samples.x) <= rays->GetMaxSampleCount() - float(filter / 2 + 1))
        {
            const glm::mat4& m = rayModel;
            const glm::vec3 l(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
            glm::mat4 r(1.0f);
            for (int a = 0; a < 3; ++a)
                r[a] = glm::vec4(l[a] > 0.0f ? glm::vec3(m[a]) / l[a] : glm::vec3(0.0f), 0.0f);
            const glm::vec3 t(m[3]);
            const float g = float(samples.x + 24) / float(samples.x);
            rayModel = glm::translate(glm::mat4(1.0f), t) * r * glm::scale(glm::mat4(1.0f), glm::vec3(g, 1.0f, g)) *
                       glm::inverse(r) * glm::translate(glm::mat4(1.0f), -t) * m;
            samples += glm::ivec2(24);
            rays->SetPass(true, m);
            rays->SetModelMatrix(rayModel);
            rays->SetSampleCount(glm::vec2(samples));
        }
        const glm::vec3 c1(rayModel[1]);
        const float u = m_treeK == 8 ? std::ldexp(1.0f, -levels) : 1.0f;
        const glm::vec3 v = glm::max(voxelSize, glm::vec3(1e-30f));
        const float steps = std::sqrt(64.0f * glm::dot(c1 / v, c1 / v));
        m_distanceIntervalCount = std::clamp(int(std::lround(u * steps)), 1, kMaxDistanceIntervals);
        samples = glm::max(samples, glm::ivec2(1));
        count = size_t(m_distanceIntervalCount) * size_t(samples.x) * size_t(samples.y) * n * 3;
        binding = kIntenVsDisBinding;
        break;
    }
    case AnalysisRequest::Mask:
        program = dvr->GetMaskProgram();
        break;
    }
    if (!Usable(program))
        return;

    std::vector<float> weights(n, 0.0f);
    GLuint buffer = count > 0 ? CreateResultBuffer(count, binding) : 0;
    if (count > 0 && buffer == 0)
    {
        LogMessage(LogError, "No buffer for an analysis pass of %zu values.", count);
        return;
    }
    program->Use();
    RenderSchemes::Render* render = ActiveRender(m_renderSchemes);
    const bool colorRgb = render != nullptr && render->IsOptionEnabled("COLORRGB");
    const bool neutral = served == AnalysisRequest::Histogram && m_histogramType != 0;
    const VolumeAnalysis::DisplayValues display =
        neutral ? VolumeAnalysis::DisplayValues() : VolumeAnalysis::ReadDisplayValues(render, colorRgb);
    SetVec4(program, "u_intensity", display.intensity);
    SetVec4(program, "u_contrast", display.contrast);
    SetVec4(program, "u_threshold_low", display.thresholdLow);
    SetVec4(program, "u_threshold_high", display.thresholdHigh);
    SetVec4(program, "u_window_low", display.windowLow);
    SetVec4(program, "u_window_high", display.windowHigh);
    const bool preview = dvr->GetShowMaskPreview() && HasMaskGrids();
    const bool roiLocked = host != nullptr && host->IsRoiLocked();
    SetInt(program, "u_useMask", roiLocked && !(served == AnalysisRequest::Histogram && m_histogramType == 3) ? 1 : 0);
    SetUint(program, "u_maskID", m_maskID);
    SetFloat(program, "u_maskType", dvr->GetShowMaskPreview() ? 1.0f : 0.0f);
    const bool roi = render != nullptr && render->IsOptionEnabled("ROI");
    SetMat4(program, "u_roiITransform", roi ? dvr->GetRoiInverseTransform() : glm::mat4(1.0f));
    SetInt(program, "u_voxels", 0);
    SetInt(program, "u_mask", DenseVoxelRenderer::kMaskUnit);
    SetInt(program, "u_overlapMask", 0);
    switch (served)
    {
    case AnalysisRequest::Histogram:
        SetInt(program, "u_channelCount", channels);
        SetUint(program, "u_offset", unsigned(size_t(channels) * size_t(bins) * n));
        SetInt(program, "u_resolution", bins);
        break;
    case AnalysisRequest::Coloc:
        SetInt(program, "u_chn1", coloc.x);
        SetInt(program, "u_chn2", coloc.y);
        break;
    case AnalysisRequest::IntenVsDis:
    {
        SetInt(program, "u_disIntervalCount", m_distanceIntervalCount);
        SetMat4(program, "u_boxITransform", glm::inverse(rayModel));
        const OctreeBox volume = m_transformation->GetBoundingBox();
        SetVec3(program, "u_objectDimensions", volume.max - volume.min);
        SetVec2(program, "u_planeRes", glm::vec2(samples));
        glm::vec4 w(0.0f);
        for (int c = 0; c < channels; ++c)
            w[c] = 1.0f / float(channels);
        SetVec4(program, "u_weights", w);
        break;
    }
    case AnalysisRequest::Mask:
    {
        const VoxelGrid& first = m_nodes[size_t(m_drawList.front().node)].grid;
        const glm::ivec3 raster = first.GetSize();
        glUniform3i(Location(program, "u_rasterSize"), raster.x, raster.y, raster.z);
        if (!dvr->GetShowMaskPreview())
            glBindImageTexture(kMaskImageUnit, dvr->GetOverlapMaskGrid().GetTextureID(), 0, GL_TRUE, 0,
                               GL_WRITE_ONLY, GL_R16);
        glUniform3i(Location(program, "u_rangeMin"), -1, -1, -1);
        glUniform3i(Location(program, "u_rangeMax"), -1, -1, -1);
        SetInt(program, "u_colormap", 5);
        SetFloat(program, "u_positiveMask", 1.0f);
        SetInt(program, "u_cullOnly", 1);
        SetInt(program, "u_cullValue", int(m_maskID));
        SetInt(program, "u_cullPaint", 1);
        SetInt(program, "u_channelCount", channels);
        if (render != nullptr)
        {
            const auto thresholds = render->GetNativeThresholds(channels);
            SetVec4(program, "u_nativeThresholdLow", thresholds.first);
            SetVec4(program, "u_nativeThresholdHigh", thresholds.second);
            if (channels == 1)
                SetVec2(program, "u_nativeThreshold",
                        glm::clamp(render->GetNativeThreshold(0, false), glm::vec2(0.0f), glm::vec2(1.0f)));
        }
        break;
    }
    case AnalysisRequest::Count:
        break;
    }

    const OctreeBox volume = m_transformation->GetBoundingBox();
    const glm::vec3 volumeSize = glm::max(volume.max - volume.min, glm::vec3(1e-30f));
    const glm::ivec3 groups = glm::max(m_blockSize / 4, glm::ivec3(0));
    for (size_t i = 0; i < n; ++i)
    {
        const DrawListEntry& entry = m_drawList[i];
        VoxelGrid& grid = m_nodes[size_t(entry.node)].grid;
        grid.Bind(0);
        if (preview)
            EnsureMaskBlockLoaded(entry.node);
        SetInt(program, "u_listItem", int(i));
        SetVec3(program, "u_bbMin", (entry.boxMin - volume.min) / volumeSize);
        SetVec3(program, "u_bbMax", (entry.boxMax - volume.min) / volumeSize);
        if (served == AnalysisRequest::IntenVsDis)
        {
            const int depth = ProjectIO::BlockTree::LevelOfPath(m_treeK, entry.node);
            double weight = 1.0;
            for (int level = depth; level < m_height; ++level)
                weight *= m_treeK;
            SetUint(program, "u_voxelWeight", unsigned(std::min(weight, 4294967295.0)));
        }
        else if (served == AnalysisRequest::Mask)
        {
            if (preview)
            {
                glBindImageTexture(kMaskImageUnit, MaskGrid(entry.node).GetTextureID(), 0, GL_TRUE, 0, GL_WRITE_ONLY,
                                   GL_R16);
                AddPaintedMaskNode(OctreeBox{entry.boxMin, entry.boxMax}, entry.node);
            }
        }
        else
        {
            const glm::vec3 extent = entry.boxMax - entry.boxMin;
            weights[i] = extent.x / float(std::max(m_blockSize.x, 1)) * extent.y / float(std::max(m_blockSize.y, 1)) *
                         extent.z / float(std::max(m_blockSize.z, 1));
        }
        glDispatchCompute(GLuint(groups.x), GLuint(groups.y), GLuint(groups.z));
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
        grid.Unbind();
        if (preview)
            MaskGrid(entry.node).Unbind();
    }
    glBindImageTexture(kMaskImageUnit, 0, 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_R16);

    switch (served)
    {
    case AnalysisRequest::Histogram:
        ReadBackHistogram(ReadResultBuffer(buffer, count, binding), weights);
        break;
    case AnalysisRequest::Coloc:
        ReadBackColoc(ReadResultBuffer(buffer, count, binding), weights);
        break;
    case AnalysisRequest::Count:
        ReadBackCount(ReadResultBuffer(buffer, count, binding), weights);
        break;
    case AnalysisRequest::IntenVsDis:
    {
        const std::vector<uint32_t> values = ReadResultBuffer(buffer, count, binding);
        const size_t rows = size_t(samples.x) * size_t(samples.y);
        const size_t intervals = size_t(m_distanceIntervalCount);
        std::vector<std::vector<float>> a(rows, std::vector<float>(intervals)), b = a, c = a;
        for (size_t r = 0; r < rows; ++r)
            for (size_t k = 0; k < intervals; ++k)
            {
                const size_t at = (r * intervals + k) * 3;
                a[r][k] = float(values[at]);
                b[r][k] = float(values[at + 1]);
                c[r][k] = float(values[at + 2]);
            }
        // The buffer holds per sample the intensity sum, the voxel count (the
        // weight) and the count of non-empty voxels.
        rays->SetBlockRanges(a, c, b);
        m_intenVsDisRequested = false;
        break;
    }
    case AnalysisRequest::Mask:
        if (dvr->GetShowMaskPreview())
            SaveUpdatedMaskBlocks(false);
        m_maskPassRequested = false;
        break;
    }
}
