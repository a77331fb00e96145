#pragma once

#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/Shader.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace TQ
{
class Mesh;
}

// One drawable: a mesh, its material instance, world matrices and colours, and the
// per-draw values the standard uniforms carry. Copies share the mesh and the
// material instance. Colours are kept linear; callers give them in sRGB.
class RenderProxy
{
public:
    void SetMesh(std::shared_ptr<TQ::Mesh> mesh) { m_mesh = std::move(mesh); }
    // Also looks up the sun and sky uniforms of the instance's program.
    void SetMaterialInstance(TQ::MaterialInstancePtr instance);

    // The colour list becomes this one colour, linearised; returns it as stored.
    glm::vec4 SetColor(const glm::vec4& srgb);
    void AddColor(const glm::vec4& srgb);
    // The first colour as stored; transparent black when the list is empty.
    glm::vec4 GetColor() const;
    void ClearColors() { m_colors.clear(); }
    const std::vector<glm::vec4>& GetColors() const { return m_colors; }

    void SetWorldMatrix(const glm::mat4& world);
    // Replaces entry index, or appends when index is past the end.
    void SetWorldMatrixAt(const glm::mat4& world, size_t index);
    const std::vector<glm::mat4>& GetWorldMatrices() const { return m_worldMatrices; }

    void SetTime(float seconds) { m_time = seconds; }
    void SetFullyLit(bool fullyLit) { m_fullyLit = fullyLit; }
    void SetRadius(float radius) { m_radius = radius; }
    void SetUvOffset(const glm::vec2& offset) { m_uvOffset = offset; }
    void SetUvScale(const glm::vec2& scale) { m_uvScale = scale; }
    void SetRimLight(float factor) { m_rimLight = factor; }

    // The full draw with the proxy's own material.
    void Draw(const glm::mat4& viewProjection, const glm::vec3& eye);
    // Draws the mesh with the given program; the material is not applied and no
    // instance data is uploaded.
    void DrawWith(TQ::Shader* shader, const glm::mat4& viewProjection, const glm::vec3& eye);
    // Sets the per-draw uniforms on the program, each only where it has it.
    void DrawSingle(TQ::Shader* shader, const glm::mat4& viewProjection, const glm::vec3& eye);

    const std::shared_ptr<TQ::Mesh>& GetMesh() const { return m_mesh; }
    const TQ::MaterialInstancePtr& GetMaterialInstance() const { return m_materialInstance; }
    float GetTime() const { return m_time; }
    bool IsFullyLit() const { return m_fullyLit; }
    float GetRadius() const { return m_radius; }

    static glm::vec4 Linearise(const glm::vec4& srgb);

private:
    // Drops the draw with an assertion when no world matrix is present.
    bool HasWorldMatrix() const;

    std::shared_ptr<TQ::Mesh> m_mesh;
    TQ::MaterialInstancePtr m_materialInstance;
    TQ::Shader::UniformInfo m_sunDirection;
    TQ::Shader::UniformInfo m_sunLuminance;
    TQ::Shader::UniformInfo m_skyLuminance;
    std::vector<glm::mat4> m_worldMatrices{glm::mat4(1.0f)};
    std::vector<glm::vec4> m_colors{glm::vec4(1.0f)};
    glm::vec2 m_uvOffset{0.0f};
    glm::vec2 m_uvScale{1.0f};
    float m_time = 0.0f;
    float m_rimLight = 0.0f;
    bool m_fullyLit = false;
    float m_radius = 1.0f;
};
