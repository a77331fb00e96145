#pragma once

#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// GLM values: their components in memory order (quaternions x, y, z, w; matrices
// column by column), each with its scalar form.
namespace TQSerialisation
{
template <glm::length_t L, typename T, glm::qualifier Q>
void Transfer(Stream& stream, glm::vec<L, T, Q>& value)
{
    for (glm::length_t i = 0; i < L; ++i)
        Transfer(stream, value[i]);
}

template <typename T, glm::qualifier Q>
void Transfer(Stream& stream, glm::qua<T, Q>& value)
{
    Transfer(stream, value.x);
    Transfer(stream, value.y);
    Transfer(stream, value.z);
    Transfer(stream, value.w);
}

template <glm::length_t C, glm::length_t R, typename T, glm::qualifier Q>
void Transfer(Stream& stream, glm::mat<C, R, T, Q>& value)
{
    for (glm::length_t column = 0; column < C; ++column)
        Transfer(stream, value[column]);
}
} // namespace TQSerialisation
