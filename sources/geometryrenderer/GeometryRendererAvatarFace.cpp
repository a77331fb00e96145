#include "geometryrenderer/GeometryRenderer.h"

#include "tqframework/tqtexture/TextureManager.h"

#include <glm/common.hpp>

#include <initializer_list>

// The stylised head of a participant without an avatar model: a screen-like frame
// around the head with a face texture and features drawn as shaded strokes.
namespace
{
constexpr float kFeatureDepth = 0.0072f;
constexpr float kStrokeSize = 0.0032f;
constexpr float kFrameStrokeSize = 0.006f;
const glm::vec2 kEyeCentres[2] = {{0.033f, -0.03f}, {-0.033f, -0.03f}};

// Points on the face of one head: (a, b, c) lies at P - aX - bY - cZ, so positive b
// is below the face's centre and positive c in front of it.
class Face
{
public:
    Face(GeometryRenderer& renderer, const glm::mat4& head, const glm::ivec3& colour)
        : m_renderer(renderer), m_position(head[3]), m_x(head[0]), m_y(head[1]), m_z(head[2]),
          m_colour(colour / 2, 255), m_backColour(colour / 2 / 5, 255)
    {
    }

    glm::vec3 At(float a, float b, float c) const { return m_position - a * m_x - b * m_y - c * m_z; }
    const glm::ivec4& Colour() const { return m_colour; }
    const glm::ivec4& BackColour() const { return m_backColour; }

    // A shaded stroke through the points: a sphere at each, a cylinder between
    // neighbours.
    void Stroke(std::initializer_list<glm::vec2> points, float depth = kFeatureDepth, float size = kStrokeSize)
    {
        for (const glm::vec2& p : points)
            m_renderer.AddVertex(At(p.x, p.y, depth), size, m_colour);
        m_renderer.CommitSWCSegments();
    }

    void Cone(float k)
    {
        const glm::vec2 tip(1.55f * k, -0.225f);
        m_renderer.AddVertex(At(tip.x, tip.y, kFeatureDepth), kStrokeSize, m_colour);
        m_renderer.AddVertex(At(k, -0.075f, kFeatureDepth), 0.0632f, m_colour);
        m_renderer.CommitSWCCylinders();
        Stroke({tip, {1.5f * k, -0.255f}});
        Stroke({tip, {1.5f * k - 0.008f, -0.245f}});
        Stroke({tip, {1.5f * k + 0.02f, -0.245f}});
    }

    GeometryRenderer& Renderer() { return m_renderer; }

private:
    GeometryRenderer& m_renderer;
    glm::vec3 m_position;
    glm::vec3 m_x, m_y, m_z;
    glm::ivec4 m_colour;
    glm::ivec4 m_backColour;
};

void DrawFrame(Face& face)
{
    GeometryRenderer& renderer = face.Renderer();
    const glm::vec2 front[4] = {{0.18f, 0.12f}, {0.18f, -0.12f}, {-0.18f, -0.12f}, {-0.18f, 0.12f}};
    const glm::vec2 back[4] = {{0.12f, 0.06f}, {0.12f, -0.06f}, {-0.12f, -0.06f}, {-0.12f, 0.06f}};
    constexpr float kBackDepth = -0.12f;
    const auto loop = [&](const glm::vec2(&corners)[4], float depth, const glm::ivec4& colour) {
        for (int i = 0; i <= 4; ++i)
            renderer.AddVertex(face.At(corners[i % 4].x, corners[i % 4].y, depth), kFrameStrokeSize, colour);
        renderer.CommitSWCSegments();
    };
    loop(front, 0.0f, face.Colour());
    for (int i = 0; i < 4; ++i)
    {
        renderer.AddVertex(face.At(front[i].x, front[i].y, 0.0f), kFrameStrokeSize, face.Colour());
        renderer.AddVertex(face.At(back[i].x, back[i].y, kBackDepth), kFrameStrokeSize, face.BackColour());
        renderer.CommitSWCSegments();
    }
    loop(back, kBackDepth, face.BackColour());
}

void DrawTexture(Face& face)
{
    GeometryRenderer& renderer = face.Renderer();
    renderer.SetTexture(TextureManager::GetInstance().GetTexture("zvGuyFace.pvr", false), glm::ivec2(0),
                        glm::ivec2(0));
    for (const glm::vec2& corner : {glm::vec2(0.18f, 0.12f), glm::vec2(0.18f, -0.12f), glm::vec2(-0.18f, 0.12f)})
        renderer.AddVertex(face.At(corner.x, corner.y, 0.0f), kFrameStrokeSize, face.Colour());
    renderer.CommitPlanes();
}

void DrawEyes(Face& face, int expression)
{
    if (expression == 5)
    {
        for (const glm::vec2& eye : kEyeCentres)
        {
            face.Stroke({eye + glm::vec2(0.012f, 0.012f), eye - glm::vec2(0.012f, 0.012f)}, kFeatureDepth, 0.003f);
            face.Stroke({eye + glm::vec2(-0.012f, 0.012f), eye + glm::vec2(0.012f, -0.012f)}, kFeatureDepth, 0.003f);
        }
    }
    else if (expression == 4)
    {
        for (const float s : {1.0f, -1.0f})
            face.Stroke({{s * 0.0196667f, -0.0325f},
                         {s * 0.0263333f, -0.04f},
                         {s * 0.0396667f, -0.04f},
                         {s * 0.0463333f, -0.0325f}},
                        2.0f * kFeatureDepth);
    }
    else
    {
        for (const glm::vec2& eye : kEyeCentres)
            face.Renderer().AddVertex(face.At(eye.x, eye.y, kFeatureDepth), 0.012f, face.Colour());
        face.Renderer().CommitSpheres();
    }
}

void DrawBrows(Face& face, float outer, float inner)
{
    for (const float s : {1.0f, -1.0f})
        face.Stroke({{s * 0.0495f, -outer}, {s * 0.0165f, -inner}});
}

void DrawMouth(Face& face, int expression, float mouth)
{
    const float m = 0.03f + 0.06f * mouth;
    const float l = 0.05f - 0.004999999f * mouth;
    const auto smile = [&] {
        face.Stroke({{-0.048f, 0.0225f},
                     {-0.024f, 0.03f},
                     {0.024f, 0.03f},
                     {0.048f, 0.0225f},
                     {0.024f, m},
                     {-0.024f, m},
                     {-0.048f, 0.0225f}});
    };
    const auto frown = [&] {
        if (mouth > 0.1f)
            face.Stroke({{-0.048f, 0.0375f},
                         {-0.024f, 0.03f},
                         {0.024f, 0.03f},
                         {0.048f, 0.0375f},
                         {0.048f, m},
                         {-0.048f, m},
                         {-0.048f, 0.0375f}});
        else
            face.Stroke({{-0.048f, 0.0375f}, {-0.024f, 0.03f}, {0.024f, 0.03f}, {0.048f, 0.0375f}});
    };
    switch (expression)
    {
    case 1:
        smile();
        break;
    case 2:
        DrawBrows(face, l, 1.25f * l);
        frown();
        break;
    case 3:
        DrawBrows(face, 1.25f * l, l);
        frown();
        break;
    case 4:
        smile();
        face.Cone(0.125f);
        break;
    default:
        face.Stroke({{-0.036f, 0.03f}, {0.036f, 0.03f}, {0.024f, m}, {-0.024f, m}, {-0.036f, 0.03f}});
        break;
    }
}
} // namespace

void GeometryRenderer::DrawAvatarFace(const glm::ivec3& colour, const glm::mat4& head, float mouth, bool features,
                                      int expression)
{
    Face face(*this, head, colour);
    DrawFrame(face);
    if (!features)
        return;
    const float opening = glm::clamp(mouth, 0.0f, 1.0f);
    DrawTexture(face);
    DrawEyes(face, expression);
    DrawMouth(face, expression, opening);
}

void GeometryRenderer::DrawAvatarFaceNeutral(const glm::ivec3& colour, const glm::mat4& head)
{
    Face face(*this, head, colour);
    face.Cone(0.0f);
}
