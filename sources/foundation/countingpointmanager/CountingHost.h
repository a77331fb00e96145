#pragma once

#include "foundation/countingpointmanager/CountingPointManager.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CountProofreader;

// The current region box of the store's project: its corners in centred physical
// coordinates, whether it is shown and whether one has been drawn at all.
class ICountRegionBox
{
public:
    virtual ~ICountRegionBox() = default;
    virtual glm::vec3 GetMin() const = 0;
    virtual glm::vec3 GetMax() const = 0;
    virtual bool GetShowRoi() const = 0;
    virtual bool GetIsRoiDrawn() const = 0;
    virtual void SetShowRoi(bool show) = 0;
};

// Where the proofreading results go as text lines (the room's lines under its
// progress bar). Lines may carry the text engine's colour markup.
class ITextLineSink
{
public:
    virtual ~ITextLineSink() = default;
    virtual void PushTextline(const std::string& line) = 0;
    // The host's progress bar above the lines; fraction 0..1.
    virtual bool IsProgressBarOpen() const { return false; }
    virtual void OpenProgressBar(const std::string& /*title*/) {}
    virtual void UpdateProgressBar(float /*fraction*/) {}
    virtual void CloseProgressBar() {}
};

// The volume renderer's overlap mask: one 3-D texture of 16-bit ids laid over the
// region box, in which the renderer tints the cells holding its current mask id.
class IOverlapMask
{
public:
    virtual ~IOverlapMask() = default;
    // The project's block size in voxels: the mask has one cell per voxel of a block.
    virtual glm::ivec3 GetBlockSize() const = 0;
    // Clears the mask; keepRaster reuploads what the mask's raster holds instead.
    virtual void ResetOverlapMask(bool keepRaster) = 0;
    // The GL name of the mask's R16 3-D texture, bindable as an image.
    virtual uint32_t GetOverlapMaskGrid() const = 0;
    // The id the renderer shows in the overlap mask.
    virtual uint16_t GetMaskID() const = 0;
    virtual void SetMaskModified(bool modified) = 0;
};

// What the counting store of an opened project asks of the application around it.
// Every answer has a neutral default: a store without a host stands alone (the
// temporary stores of the project's file operations, the host's own stores).
class ICountingHost
{
public:
    virtual ~ICountingHost() = default;
    // The multiplayer client takes part in a session: edits then stay out of the database.
    virtual bool IsClientActive() const { return false; }
    // Items 506, 507 and 214: to the session, or into the local world state.
    virtual void ShareCountingPoints(const std::vector<CountingPointManager::ColorPoint>& /*points*/) {}
    virtual void ShareCountMap(const std::map<int, int>& /*counts*/) {}
    virtual void ShareUniqueID(int32_t /*nextID*/) {}
    // True when the shared world state changed on this frame; points and counts then
    // receive the bytes of its counting slots (empty when a slot holds nothing) and
    // nextID the shared next unique id.
    virtual bool GetChangedSharedCounts(std::string& /*points*/, std::string& /*counts*/, int32_t& /*nextID*/) const
    {
        return false;
    }
    // The proofreader of the project the tools work on (the attached project while
    // it is current), and that of the main project.
    virtual CountProofreader* GetCurrentProofreader() { return nullptr; }
    virtual CountProofreader* GetMainProofreader() { return nullptr; }
    // The proofreader of the store's own project, whose last session the store shows.
    virtual CountProofreader* GetProjectProofreader() { return GetCurrentProofreader(); }
    // The project's region box; null while the project has none.
    virtual ICountRegionBox* GetRegionBox() { return nullptr; }
    // The data bounding box of the project's placement, corners in any order; false
    // while the project has no placement.
    virtual bool GetDataBoundingBox(glm::vec3& /*corner0*/, glm::vec3& /*corner1*/) const { return false; }
    // Restricts the volume's drawing to the box, or gives the whole volume back.
    virtual void ShowOnlyBox(const glm::vec3& /*min*/, const glm::vec3& /*max*/) {}
    virtual void ShowWholeVolume() {}
};
