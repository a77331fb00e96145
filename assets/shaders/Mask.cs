#version 450 compatibility
// The thresholded mask: every voxel of one brick (texture unit 0) whose channels
// all lie within their native thresholds (u_nativeThresholdLow/High, or
// u_nativeThreshold with one channel) and inside the region box writes
// u_cullValue into the mask image (unit 2, 16-bit unsigned normalised) at the
// same place scaled to u_rasterSize. u_rangeMin/u_rangeMax limit the voxels
// written unless their x is negative.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r16, binding = 2) writeonly uniform image3D u_target;

uniform sampler3D u_voxels;
uniform ivec3 u_rasterSize;
uniform ivec3 u_rangeMin;
uniform ivec3 u_rangeMax;
uniform int u_cullValue;
uniform int u_channelCount;
uniform vec4 u_nativeThresholdLow;
uniform vec4 u_nativeThresholdHigh;
uniform vec2 u_nativeThreshold;
uniform vec3 u_bbMin;
uniform vec3 u_bbMax;
uniform mat4 u_roiITransform;

void main()
{
    const ivec3 size = textureSize(u_voxels, 0);
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, size)))
        return;
    const vec3 p = mix(u_bbMin, u_bbMax, (vec3(voxel) + 0.5) / vec3(size));
    const vec3 q = (u_roiITransform * vec4(p, 1.0)).xyz;
    if (any(lessThan(q, vec3(0.0))) || any(greaterThan(q, vec3(1.0))))
        return;
    const ivec3 at = voxel * max(u_rasterSize, ivec3(1)) / size;
    if (u_rangeMin.x >= 0 && (any(lessThan(at, u_rangeMin)) || any(greaterThan(at, u_rangeMax))))
        return;
    const vec4 value = texelFetch(u_voxels, voxel, 0);
    if (u_channelCount <= 1)
    {
        if (value.r < u_nativeThreshold.x || value.r > u_nativeThreshold.y)
            return;
    }
    else
    {
        for (int c = 0; c < min(u_channelCount, 4); ++c)
            if (value[c] < u_nativeThresholdLow[c] || value[c] > u_nativeThresholdHigh[c])
                return;
    }
    imageStore(u_target, at, vec4(float(u_cullValue) / 65535.0, 0.0, 0.0, 0.0));
}
