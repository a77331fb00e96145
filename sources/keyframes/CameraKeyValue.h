#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// One pose of a camera key: where, which way and how large.
struct KeyPose
{
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
};

// The value of a camera key: two poses, stored as sixteen floats (position x y z,
// rotation x y z w, scale, then the same for the second pose). Only the first pose
// is taken from or given to the scene; the second travels with it.
struct CameraKeyValue
{
    KeyPose first;
    KeyPose second;
};
