#pragma once

#include "foundation/voxels/raster/Raster.h"

#include <array>
#include <vector>

// The resampling table of a stereo panorama: for every pixel of an
// equirectangular picture, the cube face that the pixel's direction meets and the
// point on that face. Faces: 0 down, 1 left, 2 forward, 3 right, 4 back, 5 up.
// Rows run from the bottom (latitude -90 degrees) up, as OpenGL reads them.
class PanoramaRenderer
{
public:
    struct Entry
    {
        int face = 0;
        double u = 0.0;
        double v = 0.0;
    };

    static constexpr int kFaceCount = 6;

    // The full circle, or half of it for the phone layout. A face size of 0 (or
    // below) gives an empty table with all sizes 0.
    PanoramaRenderer(int faceSize, bool phone);

    int GetFaceSize() const { return m_faceSize; }
    double GetHalfSize() const { return m_halfSize; }
    double GetCoverage() const { return m_coverage; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    bool IsEmpty() const { return m_table.empty(); }
    // Column c, row r; no bounds check.
    const Entry& At(int column, int row) const { return m_table[size_t(column) * size_t(m_rows) + size_t(row)]; }

    // One eye's picture: RGB8 of the table's columns by `rows` rows, taking table
    // row `rowStep` x r for picture row r. faces are RGB8 squares of the face
    // size; a pixel whose face point lies outside its face stays black.
    Raster Resample(const std::array<Raster, kFaceCount>& faces, int rows, int rowStep) const;

private:
    static Entry Lookup(double longitude, double latitude, double halfSize, double tolerance);

    int m_faceSize = 0;
    double m_halfSize = 0.0;
    double m_coverage = 0.0;
    int m_columns = 0;
    int m_rows = 0;
    double m_horizontalScale = 0.0;
    double m_verticalScale = 1.0;
    double m_tolerance = 0.0;
    std::vector<Entry> m_table;
};
