#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/MeshCollider.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace
{
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces(1);
    for (char c : text)
    {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

// The active renderer's threshold window (natural logarithms of normalised
// intensities) from its saved shader settings; false when it has none or it
// cannot be read.
bool ReadThresholdWindow(const ProjectIO::DBAccessor& db, float& lo, float& hi)
{
    std::string key;
    if (!db.MakeKey("activeRenderer", key))
        return false;
    const std::string renderer = db.ReadString(key, "");
    std::string prefix;
    if (!db.MakeKey("renders::" + renderer + "::", prefix))
        return false;
    std::vector<std::pair<std::string, std::string>> settings;
    db.ReadAllStrings(prefix, settings);
    for (const auto& setting : settings)
    {
        if (SplitKeepingEmpty(setting.first, ':').back() != "u_threshold")
            continue;
        const std::vector<std::string> values = SplitKeepingEmpty(setting.second, ' ');
        try
        {
            if (values.size() < 2)
                throw std::invalid_argument("two values expected");
            lo = std::exp(std::stof(values[0]));
            hi = std::exp(std::stof(values[1]));
            return true;
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "The threshold \"%s\" of %s is not two numbers (%s); the mask is left unchanged.",
                       setting.second.c_str(), setting.first.c_str(), error.what());
            return false;
        }
    }
    return false;
}

template <typename T>
void ClearOutsideWindow(Raster& mask, const Raster& image, float lo, float hi)
{
    const glm::ivec3 size = mask.GetSize();
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            T* out = reinterpret_cast<T*>(mask.GetScanLinePtr(y, z, true));
            const uint8_t* in = image.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
            {
                T value;
                std::memcpy(&value, in + size_t(x) * sizeof(T), sizeof(T));
                if (float(value) < lo || float(value) > hi)
                {
                    const T zero = 0;
                    std::memcpy(reinterpret_cast<uint8_t*>(out) + size_t(x) * sizeof(T), &zero, sizeof(T));
                }
            }
        }
}
} // namespace

Raster ROIManager::ThresholdMask(Raster mask, Raster image, ProjectIO::DBAccessor db)
{
    const Raster::DataType type = mask.GetDataType();
    if (type != Raster::R8 && type != Raster::R16)
        return mask;
    const size_t width = type == Raster::R8 ? 1 : 2;
    const glm::ivec3 maskSize = mask.GetSize();
    const glm::ivec3 imageSize = image.GetSize();
    if (!mask.GetData() || !image.GetData() || imageSize.x < maskSize.x || imageSize.y < maskSize.y ||
        imageSize.z < maskSize.z || image.GetBytesPerVoxel() != width)
    {
        LogMessage(LogError, "The image to threshold a mask by is smaller than the mask or has other samples; the "
                             "mask is left unchanged.");
        return mask;
    }
    float lo = 0.0f;
    float hi = 0.0f;
    try
    {
        if (!ReadThresholdWindow(db, lo, hi))
            return mask;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The render settings could not be read (%s); the mask is left unchanged.", error.what());
        return mask;
    }
    const float scale = type == Raster::R8 ? 255.0f : 65535.0f;
    lo *= scale;
    hi *= scale;
    if (type == Raster::R8)
        ClearOutsideWindow<uint8_t>(mask, image, lo, hi);
    else
        ClearOutsideWindow<uint16_t>(mask, image, lo, hi);
    return mask;
}

void ROIManager::MeshToMask(const aabbf& roiBox, const aabbf& volumeBox, const glm::mat4& voxelToMesh,
                            dvrPtr renderer, MeshCollider* collider)
{
    if (!renderer || !collider)
        return;
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        if (m_runningTasks != 0)
            return;
        ++m_runningTasks;
    }
    renderer->ResetOverlapMask(false);
    std::shared_ptr<Raster> raster = renderer->GetOverlapMaskRaster();
    const glm::ivec3 size = renderer->GetOverlapMaskSize();
    const uint16_t maskID = m_maskID;
    auto job = [this, renderer, raster, size, maskID, voxelToMesh, collider, roiBox,
                volumeBox](Task::OnComplete& complete) {
        const bool usable = raster && raster->GetDataType() == Raster::R16 && raster->GetSize() == size;
        if (!usable)
            LogMessage(LogError, "The overlap mask does not match its size; the mesh was not filled in.");
        const glm::vec3 c0(voxelToMesh[0]);
        const glm::vec3 c1(voxelToMesh[1]);
        const glm::vec3 c2(voxelToMesh[2]);
        const glm::vec3 c3(voxelToMesh[3]);
        for (int x = 0; usable && x < size.x && !m_stopping; ++x)
            for (int y = 0; y < size.y && !m_stopping; ++y)
                for (int z = 0; z < size.z && !m_stopping; ++z)
                {
                    const glm::vec3 origin = c3 + float(x) * c0 + float(y) * c1 + float(z) * c2;
                    float distance = 0.0f;
                    int crossings = 0;
                    if (collider->RayCast(origin, c0, distance, crossings) && crossings > 0 && crossings % 2 == 1)
                        std::memcpy(raster->GetScanLinePtr(y, z, true) + size_t(x) * 2, &maskID, 2);
                }
        complete = [this, renderer, roiBox, volumeBox]() { FinishMeshToMask(renderer, roiBox, volumeBox); };
    };
    m_taskManager->PushBack(new Task(job));
}

void ROIManager::FinishMeshToMask(const dvrPtr& renderer, const aabbf& roiBox, const aabbf& volumeBox)
{
    SetRoiBB(roiBox.first, roiBox.second, true);
    m_needRunCountShader = true;
    if (IRoiProject* current = CurrentProject())
        current->SetOctreeRoi(roiBox.first, roiBox.second);
    const glm::vec3 extent = volumeBox.second - volumeBox.first;
    renderer->SetOverlapMaskBox((roiBox.first - volumeBox.first) / extent, (roiBox.second - volumeBox.first) / extent,
                                false);
    renderer->ResetOverlapMask(true);
    SaveRoiMeta(false);
    m_areMenusDirty = {true, true};
    {
        std::lock_guard<std::mutex> lock(m_tasksMutex);
        --m_runningTasks;
    }
    m_locked = true;
}

uint32_t ROIManager::Get2DSegmentationSliceCount() const
{
    const int axis = ImagingAxis();
    const IRoiProject* project = CurrentProject();
    if (axis < 0 || !project)
        return 0;
    const glm::vec3 voxelSize = project->GetVoxelSize();
    const aabbf volume = project->GetVolumeBox();
    const float count = std::trunc((volume.second[axis] - volume.first[axis]) / voxelSize[axis]);
    if (!(count > 0.0f))
        return 0;
    return count >= float(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                 : uint32_t(count);
}

void ROIManager::Set2DSegmentationSlice(uint32_t n)
{
    m_sliceNumber2D = n == 0 ? 1 : int32_t(std::min(n, Get2DSegmentationSliceCount()));
    m_areMenusDirty = {true, true};
}

void ROIManager::Perform2DSegmentationSlice()
{
    const int axis = ImagingAxis();
    const IRoiProject* project = CurrentProject();
    if (!m_is2DSegmentationMode || axis < 0 || !project)
        return;
    const glm::vec3 voxelSize = project->GetVoxelSize();
    const aabbf volume = project->GetVolumeBox();
    m_sliceNumber2D = int32_t(std::min(uint32_t(m_sliceNumber2D), Get2DSegmentationSliceCount()));
    m_min[axis] = float(m_sliceNumber2D - 1) * voxelSize[axis] + volume.first[axis];
    m_max[axis] = m_min[axis] + voxelSize[axis];
    if (m_locked)
        WriteWorldCorners(m_selectedRoiId);
}

void ROIManager::ResetCurrentMask()
{
    IRoiProject* project = OwnProject();
    if (!project)
        return;
    if (std::shared_ptr<IRoiRenderer> renderer = project->GetRenderer())
    {
        renderer->ResetOverlapMask(false);
        renderer->SetMaskModified(false);
    }
    project->ResetMaskedVolume();
}
