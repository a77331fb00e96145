#pragma once

#include "keyframes/CameraKeyValue.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace Json
{
class Value;
}

namespace StateSync
{
class WorldState;
}

// The value between two keys. Every function takes the segment as the time t1 at
// which it starts, the time t2 at which it ends and the time t asked for, in
// milliseconds, with t1 <= t < t2; the callers pass alpha 0.5 (centripetal curves).
namespace KeyFrames
{
// The segment parameter (t - t1) / (t2 - t1) and its smoothstep 3u^2 - 2u^3.
float SegmentParameter(int32_t t1, int32_t t2, int32_t t);
float SmoothWeight(int32_t t1, int32_t t2, int32_t t);

// Catmull-Rom through p0..p3 between p1 (u = 0) and p2 (u = 1).
float InterpolateCatmullRomScalar(float p0, float p1, float p2, float p3, float u, float alpha);
glm::vec3 InterpolateCatmullRomVec3(glm::vec3 p0, const glm::vec3& p1, const glm::vec3& p2, glm::vec3 p3, float u,
                                    float alpha);
// Component-wise Catmull-Rom, normalised; the identity when the blend vanishes.
glm::quat InterpolateCatmullRomQuat(int32_t t1, const glm::quat& q1, int32_t t2, const glm::quat& q2, int32_t t,
                                    const glm::quat& q0, const glm::quat& q3);
// Both poses on Catmull-Rom curves, the rotations first brought into one hemisphere.
CameraKeyValue InterpolateCameraKey(int32_t t1, CameraKeyValue key1, int32_t t2, CameraKeyValue key2, int32_t t,
                                    CameraKeyValue key0, CameraKeyValue key3);
// Both poses blended with the smoothstep weight.
CameraKeyValue InterpolatePoseSmooth(int32_t t1, const CameraKeyValue& a, int32_t t2, const CameraKeyValue& b,
                                     int32_t t);
glm::vec3 InterpolateVec3Smooth(int32_t t1, const glm::vec3& a, int32_t t2, const glm::vec3& b, int32_t t);
// Each text member of a that holds one to four numbers, blended with b's; members
// with another count of numbers become the empty text.
std::shared_ptr<Json::Value> InterpolateShaderUniforms(const std::shared_ptr<Json::Value>& a, int32_t t1,
                                                       const std::shared_ptr<Json::Value>& b, int32_t t2, int32_t t);
// The rotation that turns second into first; the identity when they are equal.
glm::mat4 RotationBetweenDirections(const glm::vec3& first, const glm::vec3& second);
// Position, rotation and uniform scale of a transform (the second pose default),
// and back.
CameraKeyValue DecomposeTransform(const glm::mat4& matrix);
glm::mat4 ComposeTransform(const KeyPose& pose);
// The world state between key1 and key2: placements on curves (with key2's spin),
// planes, region, opacities, transfer functions and uniforms blended, the rest
// stepping with key1.
StateSync::WorldState InterpolateWorldState(int32_t t1, const StateSync::WorldState& key1, int32_t t2,
                                            const StateSync::WorldState& key2, int32_t t,
                                            const StateSync::WorldState& key0, const StateSync::WorldState& key3);
} // namespace KeyFrames
