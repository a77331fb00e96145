#version 450 compatibility
// Two passes share this program, chosen by u_cullPaint.
//
// Painting (u_cullPaint 1), the thresholded mask: every voxel of one brick
// (u_voxels) whose channels all lie within their native thresholds
// (u_nativeThresholdLow/High, or u_nativeThreshold with one channel) and inside
// the region box writes u_cullValue into the mask image (unit 2, 16-bit unsigned
// normalised) at the same place scaled to u_rasterSize. u_rangeMin/u_rangeMax
// limit the voxels written unless their x is negative.
//
// Meshing (u_cullPaint 0), the mask raster that marching cubes reads: u_voxels is
// one leaf raster of u_rasterSize (the block and its seam layer), u_bbMin/u_bbMax
// its box in the volume. A voxel is a mask voxel when its centre lies in the
// region box and within the closing range, and either the leaf's mask block
// (u_mask, 16-bit ids; with u_maskType 1) holds a non-zero id there, or (without
// the mask) channel u_channel lies above u_nativeThreshold.x and at most at
// u_nativeThreshold.y. On each side where u_rangeMin or u_rangeMax is not
// negative, the voxel layer at that bound and those beyond it are outside: the
// cubes begin and end on those layers, so the surface closes there.
// With u_splitByID each voxel's 16-bit label goes to unit 2: the mask id (with
// the mask, when ids are labels and u_cullOnly is 0), else the voxel's own value;
// 0 outside. Otherwise each voxel's bytes go to unit 1, a byte image
// u_channelCount x u_bpChn times as wide as the raster: the byte of channel
// u_channel is 255 for a mask voxel, every other byte 0.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r16, binding = 2) writeonly uniform image3D u_target;
layout(r8, binding = 1) writeonly uniform image3D u_maskBytes;

uniform sampler3D u_voxels;
uniform sampler3D u_mask;
uniform int u_cullPaint;
uniform int u_channel;
uniform int u_bpChn;
uniform int u_splitByID;
uniform int u_cullOnly;
uniform float u_maskType;
uniform float u_positiveMask;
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

bool InsideRegion(ivec3 voxel, ivec3 size)
{
    const vec3 p = mix(u_bbMin, u_bbMax, (vec3(voxel) + 0.5) / vec3(size));
    const vec3 q = (u_roiITransform * vec4(p, 1.0)).xyz;
    return all(greaterThanEqual(q, vec3(0.0))) && all(lessThanEqual(q, vec3(1.0)));
}

bool InsideClosingRange(ivec3 voxel)
{
    for (int a = 0; a < 3; ++a)
    {
        if (u_rangeMin[a] >= 0 && voxel[a] <= u_rangeMin[a])
            return false;
        if (u_rangeMax[a] >= 0 && voxel[a] >= u_rangeMax[a])
            return false;
    }
    return true;
}

uint Value16(vec4 value)
{
    return uint(round(clamp(value.r, 0.0, 1.0) * 65535.0));
}

// The voxel's label (any non-zero value in byte mode), 0 when it is not a mask voxel.
uint MeshLabel(ivec3 voxel)
{
    if (!InsideRegion(voxel, u_rasterSize) || !InsideClosingRange(voxel))
        return 0u;
    const vec4 value = texelFetch(u_voxels, voxel, 0);
    if (u_maskType > 0.5)
    {
        const ivec3 maskSize = textureSize(u_mask, 0);
        // The seam layer lies beyond the leaf's own mask block: it takes the mask's
        // last layer.
        const uint id = min(uint(round(texelFetch(u_mask, min(voxel, maskSize - 1), 0).r * 65535.0)), 65535u);
        if (id == 0u)
            return 0u;
        if (u_splitByID == 0)
            return 1u;
        return u_cullOnly == 0 && u_positiveMask > 0.5 ? id : Value16(value);
    }
    const float v = value[clamp(u_splitByID != 0 ? 0 : u_channel, 0, 3)];
    if (v <= u_nativeThreshold.x || v > u_nativeThreshold.y)
        return 0u;
    return u_splitByID != 0 ? Value16(value) : 1u;
}

void PrepareMeshVoxel()
{
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, u_rasterSize)))
        return;
    const uint label = MeshLabel(voxel);
    if (u_splitByID != 0)
    {
        imageStore(u_target, voxel, vec4(float(label) / 65535.0, 0.0, 0.0, 0.0));
        return;
    }
    // The byte image is as many bytes wide per voxel as the raster.
    const int bytes = imageSize(u_maskBytes).x / u_rasterSize.x;
    const int chosen = u_channel * u_bpChn;
    for (int b = 0; b < bytes; ++b)
    {
        const float byteValue = b == chosen && label != 0u ? 1.0 : 0.0;
        imageStore(u_maskBytes, ivec3(voxel.x * bytes + b, voxel.y, voxel.z), vec4(byteValue, 0.0, 0.0, 0.0));
    }
}

void main()
{
    if (u_cullPaint == 0)
    {
        PrepareMeshVoxel();
        return;
    }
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
