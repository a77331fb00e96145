#pragma once

#include "projectfileio/metadata/DBAccessor.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <map>

// A key's start and hold in milliseconds; {-1, -1} for no key.
struct KeyFrameSpan
{
    int32_t start = -1;
    int32_t hold = -1;
};

// A time line of keys, each with a start, a hold and a value, that yields values
// between its keys, keeps itself in a project's metadata store, draws its keys and
// applies its value to the scene. Frame thread only.
class ITrack
{
public:
    virtual ~ITrack() = default;

    // Binds the track to the store and replaces its keys with the stored ones.
    virtual void Load(ProjectIO::DBAccessor db) = 0;
    virtual void AddKeyFrame(int32_t time, int32_t hold, const glm::mat4& transform);
    virtual void AddKeyFrameWithState(int32_t time, int32_t hold, bool keepCurrentCamera);
    virtual bool MoveKeyFrame(int32_t fromTime, int32_t toTime, int32_t newHold) = 0;
    virtual void Clear() = 0;
    virtual void DeleteKeyFrame(int32_t time) = 0;
    virtual void Draw(int32_t time) = 0;
    virtual void ApplyKeyFrame(int32_t time) = 0;
    virtual int32_t GetEndTime() const = 0;
    virtual KeyFrameSpan GetKeyFrameTime(int32_t time) const = 0;
    virtual std::map<int32_t, int32_t> GetKeyFrames() const = 0;

protected:
    ProjectIO::DBAccessor m_db;
};
