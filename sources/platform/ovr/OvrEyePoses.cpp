#include "platform/ovr/OvrRuntime.h"

namespace Ovr
{
namespace
{
Quatf Multiply(const Quatf& a, const Quatf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3f Rotate(const Quatf& q, const Vector3f& v)
{
    const Quatf p{v.x, v.y, v.z, 0.0f};
    const Quatf conjugate{-q.x, -q.y, -q.z, q.w};
    const Quatf r = Multiply(Multiply(q, p), conjugate);
    return {r.x, r.y, r.z};
}
} // namespace

void CalcEyePoses(const Posef& headPose, const Posef hmdToEyePose[2], Posef eyePoses[2])
{
    for (int eye = 0; eye < 2; ++eye)
    {
        const Vector3f offset = Rotate(headPose.orientation, hmdToEyePose[eye].position);
        eyePoses[eye].orientation = Multiply(headPose.orientation, hmdToEyePose[eye].orientation);
        eyePoses[eye].position = {headPose.position.x + offset.x, headPose.position.y + offset.y,
                                  headPose.position.z + offset.z};
    }
}
} // namespace Ovr
