#include "foundation/voxels/marchingcubes/MeshSimplifier.h"

#include "foundation/voxels/marchingcubes/TriangleMesh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int32_t s_passLimit = 100;
// The references are rebuilt and deleted triangles dropped every this many passes.
constexpr int32_t s_updateInterval = 5;

double Det3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
            double a33)
{
    return a11 * a22 * a33 + a13 * a21 * a32 + a12 * a23 * a31 - a13 * a22 * a31 - a11 * a23 * a32 -
           a12 * a21 * a33;
}

void AddPlaneQuadric(double q[10], const glm::vec3& n, float d)
{
    const double a = n.x, b = n.y, c = n.z, e = d;
    const double plane[10] = {a * a, a * b, a * c, a * e, b * b, b * c, b * e, c * c, c * e, e * e};
    for (int i = 0; i < 10; ++i)
        q[i] += plane[i];
}
} // namespace

void MeshSimplifier::AddTriangle(int32_t a, int32_t b, int32_t c)
{
    Triangle t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    m_triangles.push_back(t);
}

void MeshSimplifier::AddVertex(const glm::vec3& position)
{
    Vertex v;
    v.position = position;
    m_vertices.push_back(v);
}

double MeshSimplifier::PassThreshold(int32_t pass, double aggressiveness)
{
    return 1e-9 * std::pow(static_cast<double>(pass + 3), aggressiveness);
}

void MeshSimplifier::Simplify(int32_t target, double aggressiveness, bool verbose)
{
    for (Triangle& t : m_triangles)
        t.deleted = 0;
    int32_t deletedCount = 0;
    const auto startCount = static_cast<int32_t>(m_triangles.size());
    std::vector<uint8_t> vanishing0;
    std::vector<uint8_t> vanishing1;

    for (int32_t pass = 0; pass < s_passLimit; ++pass)
    {
        if (startCount - deletedCount <= target)
            break;
        if (pass % s_updateInterval == 0)
            UpdateMesh(pass);
        for (Triangle& t : m_triangles)
            t.dirty = 0;
        const double threshold = PassThreshold(pass, aggressiveness);
        if (verbose && pass % s_updateInterval == 0)
            std::printf("iteration %d - triangles %d threshold %g\n", pass, startCount - deletedCount, threshold);

        for (size_t ti = 0; ti < m_triangles.size(); ++ti)
        {
            Triangle& t = m_triangles[ti];
            if (t.errors[3] > threshold || t.deleted != 0 || t.dirty != 0)
                continue;
            for (int j = 0; j < 3; ++j)
            {
                if (!(t.errors[j] < threshold))
                    continue;
                const int32_t i0 = t.corners[j];
                const int32_t i1 = t.corners[(j + 1) % 3];
                Vertex& v0 = m_vertices[static_cast<size_t>(i0)];
                const Vertex& v1 = m_vertices[static_cast<size_t>(i1)];
                // A border vertex stays on the border.
                if (v0.border != v1.border)
                    continue;
                glm::vec3 position;
                CalculateError(i0, i1, position);
                vanishing0.assign(static_cast<size_t>(v0.referenceCount), 0);
                vanishing1.assign(static_cast<size_t>(v1.referenceCount), 0);
                if (Flipped(position, i0, i1, vanishing0) || Flipped(position, i1, i0, vanishing1))
                    continue;

                v0.position = position;
                for (int k = 0; k < 10; ++k)
                    v0.quadric[k] += v1.quadric[k];
                const auto appendedFrom = static_cast<int32_t>(m_references.size());
                UpdateTriangles(i0, v0, vanishing0, deletedCount);
                UpdateTriangles(i0, v1, vanishing1, deletedCount);
                // The survivor's references: back into its old range when they
                // fit, else the range just appended.
                const int32_t appended = static_cast<int32_t>(m_references.size()) - appendedFrom;
                if (appended <= v0.referenceCount)
                    std::copy(m_references.begin() + appendedFrom, m_references.end(),
                              m_references.begin() + v0.firstReference);
                else
                    v0.firstReference = appendedFrom;
                v0.referenceCount = appended;
                break;
            }
            if (startCount - deletedCount <= target)
                break;
        }
    }
    CompactMesh();
}

bool MeshSimplifier::Flipped(const glm::vec3& position, int32_t moving, int32_t other,
                             std::vector<uint8_t>& vanishing) const
{
    const Vertex& v = m_vertices[static_cast<size_t>(moving)];
    for (int32_t k = 0; k < v.referenceCount; ++k)
    {
        const Ref& ref = m_references[static_cast<size_t>(v.firstReference + k)];
        const Triangle& s = m_triangles[static_cast<size_t>(ref.triangle)];
        if (s.deleted != 0)
            continue;
        const int32_t c1 = s.corners[(ref.corner + 1) % 3];
        const int32_t c2 = s.corners[(ref.corner + 2) % 3];
        if (c1 == other || c2 == other)
        {
            vanishing[static_cast<size_t>(k)] = 1;
            continue;
        }
        const glm::vec3 d1 = glm::normalize(m_vertices[static_cast<size_t>(c1)].position - position);
        const glm::vec3 d2 = glm::normalize(m_vertices[static_cast<size_t>(c2)].position - position);
        // Written so that a NaN (a degenerate triangle, or landing on a corner)
        // refuses the collapse.
        if (!(std::fabs(glm::dot(d1, d2)) <= 0.999f))
            return true;
        const glm::vec3 n = glm::normalize(glm::cross(d1, d2));
        vanishing[static_cast<size_t>(k)] = 0;
        if (!(glm::dot(n, s.normal) >= 0.2f))
            return true;
    }
    return false;
}

void MeshSimplifier::UpdateTriangles(int32_t survivor, const Vertex& v, const std::vector<uint8_t>& vanishing,
                                     int32_t& deletedCount)
{
    const int32_t first = v.firstReference;
    const int32_t count = v.referenceCount;
    for (int32_t k = 0; k < count; ++k)
    {
        // A copy: appending below may move the array.
        const Ref ref = m_references[static_cast<size_t>(first + k)];
        Triangle& s = m_triangles[static_cast<size_t>(ref.triangle)];
        if (s.deleted != 0)
            continue;
        if (vanishing[static_cast<size_t>(k)] != 0)
        {
            s.deleted = 1;
            ++deletedCount;
            continue;
        }
        s.corners[ref.corner] = survivor;
        s.dirty = 1;
        UpdateEdgeErrors(s);
        m_references.push_back(ref);
    }
}

void MeshSimplifier::UpdateEdgeErrors(Triangle& t) const
{
    glm::vec3 unused;
    for (int j = 0; j < 3; ++j)
        t.errors[j] = CalculateError(t.corners[j], t.corners[(j + 1) % 3], unused);
    t.errors[3] = std::min(t.errors[0], std::min(t.errors[1], t.errors[2]));
}

double MeshSimplifier::QuadricError(const double q[10], const glm::vec3& p)
{
    const double x = p.x, y = p.y, z = p.z;
    return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
           2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
}

double MeshSimplifier::CalculateError(int32_t a, int32_t b, glm::vec3& position) const
{
    const Vertex& va = m_vertices[static_cast<size_t>(a)];
    const Vertex& vb = m_vertices[static_cast<size_t>(b)];
    double q[10];
    for (int i = 0; i < 10; ++i)
        q[i] = va.quadric[i] + vb.quadric[i];
    const bool bothBorder = va.border != 0 && vb.border != 0;
    const double det = Det3(q[0], q[1], q[2], q[1], q[4], q[5], q[2], q[5], q[7]);
    if (det != 0.0 && !std::isnan(det) && !bothBorder)
    {
        // The point where the summed quadric is smallest.
        position.x = static_cast<float>(-Det3(q[1], q[2], q[3], q[4], q[5], q[6], q[5], q[7], q[8]) / det);
        position.y = static_cast<float>(Det3(q[0], q[2], q[3], q[1], q[5], q[6], q[2], q[7], q[8]) / det);
        position.z = static_cast<float>(-Det3(q[0], q[1], q[3], q[1], q[4], q[6], q[2], q[5], q[8]) / det);
        return QuadricError(q, position);
    }
    // Else the best of the two ends and their midpoint; on ties the later wins.
    const glm::vec3 pa = va.position;
    const glm::vec3 pb = vb.position;
    const glm::vec3 mid = (pa + pb) / 2.0f;
    const double ea = QuadricError(q, pa);
    const double eb = QuadricError(q, pb);
    const double em = QuadricError(q, mid);
    const double error = std::min(ea, std::min(eb, em));
    if (ea == error)
        position = pa;
    if (eb == error)
        position = pb;
    if (em == error)
        position = mid;
    return error;
}

void MeshSimplifier::UpdateMesh(int32_t pass)
{
    if (pass > 0)
        m_triangles.erase(std::remove_if(m_triangles.begin(), m_triangles.end(),
                                         [](const Triangle& t) { return t.deleted != 0; }),
                          m_triangles.end());
    if (pass == 0)
    {
        for (Vertex& v : m_vertices)
            std::fill(std::begin(v.quadric), std::end(v.quadric), 0.0);
        for (Triangle& t : m_triangles)
        {
            const glm::vec3 p0 = m_vertices[static_cast<size_t>(t.corners[0])].position;
            const glm::vec3 p1 = m_vertices[static_cast<size_t>(t.corners[1])].position;
            const glm::vec3 p2 = m_vertices[static_cast<size_t>(t.corners[2])].position;
            const glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
            t.normal = n;
            for (int j = 0; j < 3; ++j)
                AddPlaneQuadric(m_vertices[static_cast<size_t>(t.corners[j])].quadric, n, -glm::dot(n, p0));
        }
        for (Triangle& t : m_triangles)
            UpdateEdgeErrors(t);
    }

    // References: each vertex's triangles as one contiguous range.
    for (Vertex& v : m_vertices)
    {
        v.firstReference = 0;
        v.referenceCount = 0;
    }
    for (const Triangle& t : m_triangles)
        for (int32_t corner : t.corners)
            ++m_vertices[static_cast<size_t>(corner)].referenceCount;
    int32_t running = 0;
    for (Vertex& v : m_vertices)
    {
        v.firstReference = running;
        running += v.referenceCount;
        v.referenceCount = 0;
    }
    m_references.resize(m_triangles.size() * 3);
    for (size_t i = 0; i < m_triangles.size(); ++i)
        for (int32_t j = 0; j < 3; ++j)
        {
            Vertex& v = m_vertices[static_cast<size_t>(m_triangles[i].corners[j])];
            m_references[static_cast<size_t>(v.firstReference + v.referenceCount)] = {static_cast<int32_t>(i), j};
            ++v.referenceCount;
        }

    if (pass != 0)
        return;
    // A vertex is on an open border when some neighbour shares only one of its
    // triangles with it.
    std::vector<int32_t> counts;
    std::vector<int32_t> ids;
    for (Vertex& v : m_vertices)
        v.border = 0;
    for (const Vertex& v : m_vertices)
    {
        counts.clear();
        ids.clear();
        for (int32_t k = 0; k < v.referenceCount; ++k)
        {
            const Triangle& t = m_triangles[static_cast<size_t>(m_references[static_cast<size_t>(v.firstReference + k)].triangle)];
            for (int32_t id : t.corners)
            {
                size_t at = 0;
                while (at < ids.size() && ids[at] != id)
                    ++at;
                if (at == ids.size())
                {
                    ids.push_back(id);
                    counts.push_back(1);
                }
                else
                    ++counts[at];
            }
        }
        for (size_t at = 0; at < ids.size(); ++at)
            if (counts[at] == 1)
                m_vertices[static_cast<size_t>(ids[at])].border = 1;
    }
}

void MeshSimplifier::CompactMesh()
{
    // The reference count serves as a used mark, the first reference as the new number.
    for (Vertex& v : m_vertices)
        v.referenceCount = 0;
    size_t kept = 0;
    for (const Triangle& t : m_triangles)
    {
        if (t.deleted != 0)
            continue;
        m_triangles[kept++] = t;
        for (int32_t corner : t.corners)
            m_vertices[static_cast<size_t>(corner)].referenceCount = 1;
    }
    m_triangles.resize(kept);
    int32_t used = 0;
    for (Vertex& v : m_vertices)
    {
        if (v.referenceCount == 0)
            continue;
        v.firstReference = used;
        // Only the position moves: the new number of the target slot may still be
        // needed below.
        m_vertices[static_cast<size_t>(used)].position = v.position;
        ++used;
    }
    for (Triangle& t : m_triangles)
        for (int32_t& corner : t.corners)
            corner = m_vertices[static_cast<size_t>(corner)].firstReference;
    m_vertices.resize(static_cast<size_t>(used));
}

void MeshSimplifier::WriteMesh(std::vector<MarchingCubes::MeshVertex>& meshVertices,
                               std::vector<uint64_t>& indices) const
{
    for (size_t i = 0; i < m_triangles.size(); ++i)
        for (int j = 0; j < 3; ++j)
            indices[i * 3 + static_cast<size_t>(j)] = static_cast<uint64_t>(m_triangles[i].corners[j]);
    for (size_t i = 0; i < m_vertices.size(); ++i)
    {
        meshVertices[i].x = m_vertices[i].position.x;
        meshVertices[i].y = m_vertices[i].position.y;
        meshVertices[i].z = m_vertices[i].position.z;
    }
}
