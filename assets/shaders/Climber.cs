#version 430
// One climb per result texel: from raster voxel texel * u_climberSpacingStride, move
// to the rounded centroid of the window's voxels that hold its largest value (the
// window reaching the stride on each side, clipped to the raster) until the position
// stays or 200 steps are taken. An end value of 128 or more is a candidate: its
// position goes into xyz (normalised 16 bits) with a non-zero w. The same climb as
// the CPU's, with integer rounding so that both end on the same voxel.

layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(rgba16, binding = 1) writeonly uniform image3D u_result;
uniform sampler3D u_voxels;

uniform ivec3 u_resultSize;
uniform ivec3 u_climberSpacingStride;
uniform ivec3 u_kernelSize;
uniform ivec3 inRasterSize;
uniform int u_channel;

const int kMaxSteps = 200;
const int kAccepted = 128;

int ValueAt(ivec3 at)
{
    return int(round(texelFetch(u_voxels, at, 0).r * 255.0));
}

void main()
{
    const ivec3 texel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(texel, u_resultSize)))
        return;
    const ivec3 w = max(u_climberSpacingStride, ivec3(1));
    ivec3 p = texel * w;
    if (any(greaterThanEqual(p, inRasterSize)))
        return;
    for (int i = 0;; ++i)
    {
        const ivec3 lo = max(ivec3(0), p - w);
        const ivec3 hi = min(inRasterSize, p + w + 1);
        int largest = -1;
        ivec3 sum = ivec3(0);
        int count = 0;
        for (int z = lo.z; z < hi.z; ++z)
            for (int y = lo.y; y < hi.y; ++y)
                for (int x = lo.x; x < hi.x; ++x)
                {
                    const int value = ValueAt(ivec3(x, y, z));
                    if (value > largest)
                    {
                        largest = value;
                        sum = ivec3(0);
                        count = 0;
                    }
                    if (value == largest)
                    {
                        sum += ivec3(x, y, z);
                        ++count;
                    }
                }
        // Rounds halves up: the centroid is never negative.
        const ivec3 next = (2 * sum + count) / (2 * count);
        const bool stays = next == p;
        p = next;
        if (stays || i >= kMaxSteps)
            break;
    }
    if (ValueAt(p) >= kAccepted)
        imageStore(u_result, texel, vec4(vec3(p), 1.0) / 65535.0);
}
