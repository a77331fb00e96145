#include "tqframework/tqgui/GUIQuadMesh.h"

#include <cstring>

std::shared_ptr<TQ::Mesh> GUIQuadMesh::Create()
{
    static std::weak_ptr<TQ::Mesh> s_shared;
    if (std::shared_ptr<TQ::Mesh> existing = s_shared.lock())
        return existing;

    // Position (x, y, z) then texture coordinate (u, v).
    static const float kVertices[] = {
        -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, //
        1.0f,  -1.0f, 0.0f, 1.0f, 1.0f, //
        1.0f,  1.0f,  0.0f, 1.0f, 0.0f, //
        -1.0f, 1.0f,  0.0f, 0.0f, 0.0f,
    };
    static const uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};

    auto mesh = std::make_shared<GUIQuadMesh>();
    mesh->m_stride = 5 * sizeof(float);
    mesh->m_positionOffset = 0;
    mesh->m_uvOffset = 3 * sizeof(float);
    mesh->m_verticesCount = 4;
    mesh->m_indicesCount = 6;
    mesh->m_rawVertices = new uint8_t[sizeof(kVertices)];
    std::memcpy(mesh->m_rawVertices, kVertices, sizeof(kVertices));
    mesh->m_rawShortIndices = new uint16_t[6];
    std::memcpy(mesh->m_rawShortIndices, kIndices, sizeof(kIndices));
    mesh->Upload(true);
    s_shared = mesh;
    return mesh;
}
