#include "zvapplication/PanoramaRenderer.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.141592653589793;
}

PanoramaRenderer::PanoramaRenderer(int faceSize, bool phone)
{
    if (faceSize <= 0)
        return;
    m_faceSize = faceSize;
    m_halfSize = faceSize * 0.5;
    m_coverage = phone ? kPi : 2.0 * kPi;
    // 2/pi and 1/(2 pi): four faces around the full circle, two around the half.
    m_columns = int(m_coverage * 0.6366197723675814 * faceSize);
    m_rows = int(2.0 * faceSize);
    m_horizontalScale = m_coverage * 0.15915494309189535;
    m_verticalScale = 1.0;
    m_tolerance = 0.07853981633974483 / faceSize;
    if (m_columns <= 0 || m_rows <= 0)
    {
        m_columns = 0;
        m_rows = 0;
        return;
    }
    m_table.resize(size_t(m_columns) * size_t(m_rows));
    for (int c = 0; c < m_columns; ++c)
    {
        const double x = (2.0 * c / m_columns - 1.0) * m_horizontalScale;
        for (int r = 0; r < m_rows; ++r)
        {
            const double y = (2.0 * r / m_rows - 1.0) * m_verticalScale;
            m_table[size_t(c) * size_t(m_rows) + size_t(r)] = Lookup(x * kPi, y * kPi * 0.5, m_halfSize, m_tolerance);
        }
    }
}

PanoramaRenderer::Entry PanoramaRenderer::Lookup(double longitude, double latitude, double h, double tolerance)
{
    const double forward = std::cos(latitude) * std::cos(longitude);
    const double up = std::sin(latitude);
    const double side = std::sin(longitude) * std::cos(latitude);

    // The side faces split the circle at +-45 and +-135 degrees; the tolerance
    // decides the seams alike for every face size.
    const double c1 = longitude + kPi / 4.0;
    const double d1 = longitude - kPi / 4.0;
    const double e1 = longitude + 3.0 * kPi / 4.0;
    const double g1 = longitude - 3.0 * kPi / 4.0;
    int face = 3;
    double faceLongitude = longitude - kPi / 2.0;
    if ((c1 > 0.0 || std::abs(c1) < tolerance) && d1 < 0.0 && std::abs(d1) >= tolerance)
    {
        face = 2;
        faceLongitude = longitude;
    }
    else if ((e1 > 0.0 || std::abs(e1) < tolerance) && c1 < 0.0 && std::abs(c1) >= tolerance)
    {
        face = 1;
        faceLongitude = longitude + kPi / 2.0;
    }
    else if ((d1 <= 0.0 && std::abs(d1) >= tolerance) || g1 >= 0.0 || std::abs(g1) < tolerance)
    {
        face = 4;
        faceLongitude = longitude > 0.0 ? longitude - kPi : longitude + kPi;
    }

    // Above or below the side face's edge at this longitude: the top or bottom face.
    const double edge = std::atan2(1.0, 1.0 / std::cos(faceLongitude));
    if (edge < latitude)
        face = 5;
    else if (latitude < -edge)
        face = 0;

    Entry e;
    e.face = face;
    switch (face)
    {
    case 0:
        e.u = h - h * side / up;
        e.v = h - h * forward / up;
        break;
    case 1:
        e.u = h - h * forward / side;
        e.v = h - h * up / side;
        break;
    case 2:
        e.u = h + h * side / forward;
        e.v = h + h * up / forward;
        break;
    case 3:
        e.u = h - h * forward / side;
        e.v = h + h * up / side;
        break;
    case 4:
        e.u = h + h * side / forward;
        e.v = h - h * up / forward;
        break;
    default:
        e.u = h + h * side / up;
        e.v = h - h * forward / up;
        break;
    }
    return e;
}

Raster PanoramaRenderer::Resample(const std::array<Raster, kFaceCount>& faces, int rows, int rowStep) const
{
    if (IsEmpty() || rows <= 0)
        return Raster();
    Raster out = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(m_columns, rows, 1));
    const glm::ivec3 faceSize(m_faceSize, m_faceSize, 1);
    bool usable[kFaceCount];
    for (int k = 0; k < kFaceCount; ++k)
        usable[k] = faces[k].Valid() && faces[k].GetDataType() == Raster::RGB8 && faces[k].GetSize() == faceSize;
    const double limit = double(m_faceSize);
    for (int r = 0; r < rows; ++r)
    {
        const int tableRow = r * rowStep;
        if (tableRow >= m_rows)
            break;
        uint8_t* line = out.GetScanLinePtr(r, 0, true);
        for (int c = 0; c < m_columns; ++c)
        {
            const Entry& e = At(c, tableRow);
            if (!usable[e.face])
                continue;
            // Rounded to the nearest pixel; a point off the face (or not a number
            // at all) leaves the pixel black.
            const double u = e.u + 0.5;
            const double v = e.v + 0.5;
            if (!(u >= 0.0 && u < limit && v >= 0.0 && v < limit))
                continue;
            const uint8_t* source = faces[e.face].GetScanLinePtr(int(v), 0, true) + size_t(int(u)) * 3;
            std::memcpy(line + size_t(c) * 3, source, 3);
        }
    }
    return out;
}
