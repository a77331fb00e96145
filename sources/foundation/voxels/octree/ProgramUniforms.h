#pragma once

#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// Uniform writes of the volume programs: a name the program does not use is
// skipped. The program must be current.
namespace ProgramUniforms
{
inline int Location(const TQ::Shader* program, const char* name)
{
    return program->GetUniform(name).location;
}

inline void SetInt(const TQ::Shader* p, const char* name, int v)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform1i(at, v);
}

inline void SetUint(const TQ::Shader* p, const char* name, unsigned v)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform1ui(at, v);
}

inline void SetUvec2(const TQ::Shader* p, const char* name, unsigned a, unsigned b)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform2ui(at, a, b);
}

inline void SetFloat(const TQ::Shader* p, const char* name, float v)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform1f(at, v);
}

inline void SetVec2(const TQ::Shader* p, const char* name, const glm::vec2& v)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform2fv(at, 1, glm::value_ptr(v));
}

inline void SetVec3(const TQ::Shader* p, const char* name, const glm::vec3& v)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform3fv(at, 1, glm::value_ptr(v));
}

inline void SetVec4(const TQ::Shader* p, const char* name, const glm::vec4& v)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform4fv(at, 1, glm::value_ptr(v));
}

inline void SetVec4Array(const TQ::Shader* p, const char* name, const glm::vec4* v, int count)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniform4fv(at, count, glm::value_ptr(v[0]));
}

inline void SetMat4(const TQ::Shader* p, const char* name, const glm::mat4& m)
{
    const int at = Location(p, name);
    if (at >= 0)
        glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
}

inline bool Usable(const TQ::Shader* program)
{
    return program != nullptr && program->GetProgramID() != TQ::Shader::kNoProgram && program->GetProgramID() != 0;
}
} // namespace ProgramUniforms
