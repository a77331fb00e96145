#include "toolchain/components/transformationtool/PointSetFit.h"

#include "tqframework/camera/FiniteMatrix.h"

#include <Eigen/Dense>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>

namespace
{
using Vector = Eigen::Vector3d;

Vector ToEigen(const glm::vec3& v)
{
    return Vector(double(v.x), double(v.y), double(v.z));
}

// A spread this small against the points' magnitude is rounding of coincident points.
bool HasSpread(double rms, double magnitude)
{
    return std::isfinite(rms) && rms > 1e-9 * std::max(1.0, magnitude);
}
} // namespace

std::optional<glm::mat4> FitPointSetTransform(const std::vector<PointPair>& pairs)
{
    if (pairs.empty())
        return std::nullopt;
    const double n = double(pairs.size());
    Vector centreA = Vector::Zero();
    Vector centreB = Vector::Zero();
    double magnitudeA = 0.0;
    double magnitudeB = 0.0;
    for (const PointPair& pair : pairs)
    {
        centreA += ToEigen(pair.first);
        centreB += ToEigen(pair.second);
        magnitudeA = std::max(magnitudeA, ToEigen(pair.first).cwiseAbs().maxCoeff());
        magnitudeB = std::max(magnitudeB, ToEigen(pair.second).cwiseAbs().maxCoeff());
    }
    centreA *= 1.0 / n;
    centreB *= 1.0 / n;

    double sumA = 0.0;
    double sumB = 0.0;
    Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
    for (const PointPair& pair : pairs)
    {
        const Vector a = ToEigen(pair.first) - centreA;
        const Vector b = ToEigen(pair.second) - centreB;
        sumA += a.squaredNorm();
        sumB += b.squaredNorm();
        h += b * a.transpose();
    }
    const double rmsA = std::sqrt(sumA / n);
    const double rmsB = std::sqrt(sumB / n);
    if (!HasSpread(rmsA, magnitudeA) || !HasSpread(rmsB, magnitudeB))
        return std::nullopt;
    const double scale = rmsB / rmsA;

    // The rotation that best turns the centred first points onto the centred second
    // points; the rows (p, 1) of the homogeneous form add only an independent 1 on
    // the diagonal, so the 3 x 3 block carries the whole fit.
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d u = svd.matrixU();
    const Eigen::Matrix3d v = svd.matrixV();
    // A reflection is turned into the nearest proper rotation: the direction of the
    // smallest singular value flips.
    if ((u * v.transpose()).determinant() < 0.0)
        u.col(2) *= -1.0;
    const Eigen::Matrix3d rotation = u * v.transpose();
    const Vector translation = centreB - scale * rotation * centreA;

    glm::mat4 result(1.0f);
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            result[column][row] = float(scale * rotation(row, column));
        result[3][column] = float(translation(column));
    }
    if (!TQ::IsFiniteMatrix(result))
        return std::nullopt;
    return result;
}
