#version 450 compatibility
// Histogram of one brick of the draw list (texture unit 0): every voxel adds one
// to counts[(u_listItem * C + c) * B + bin] for each channel c below
// u_channelCount, the bin being its value after threshold, window and contrast,
// scaled to 0..B-1 (brightness is a gain of the picture, not of the value, and
// leaves the bins alone); a voxel that channel 0 shows as 0 (a
// pore) adds one to counts[u_offset + u_listItem]. With u_useMask only voxels
// holding u_maskID in the mask (unit 6) count; voxels outside the region box
// (u_roiITransform) never do.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(std430, binding = 4) buffer HistogramCounts
{
    uint counts[];
};

uniform sampler3D u_voxels;
uniform sampler3D u_mask;
uniform vec4 u_contrast;
uniform vec4 u_threshold_low;
uniform vec4 u_threshold_high;
uniform vec4 u_window_low;
uniform vec4 u_window_high;
uniform int u_useMask;
uniform uint u_maskID;
uniform int u_channelCount;
uniform uint u_offset;
uniform int u_resolution;
uniform int u_listItem;
uniform vec3 u_bbMin;
uniform vec3 u_bbMax;
uniform mat4 u_roiITransform;

float Displayed(float x, int c)
{
    if (x < u_threshold_low[c] || x > u_threshold_high[c])
        return 0.0;
    const float span = max(u_window_high[c] - u_window_low[c], 1e-6);
    float y = clamp((x - u_window_low[c]) / span, 0.0, 1.0);
    if (u_contrast[c] != 1.0)
        y = clamp((y - 0.5) * u_contrast[c] + 0.5, 0.0, 1.0);
    return y;
}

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
    if (u_useMask != 0)
    {
        const ivec3 maskSize = textureSize(u_mask, 0);
        const uint id = uint(round(texelFetch(u_mask, min(voxel, maskSize - 1), 0).r * 65535.0));
        if (id != u_maskID)
            return;
    }
    const vec4 value = texelFetch(u_voxels, voxel, 0);
    const uint bins = uint(max(u_resolution, 1));
    const uint channels = uint(clamp(u_channelCount, 1, 4));
    const uint base = uint(u_listItem) * channels * bins;
    for (uint c = 0u; c < channels; ++c)
    {
        const float y = Displayed(value[c], int(c));
        const uint bin = min(uint(y * float(bins - 1u) + 0.5), bins - 1u);
        atomicAdd(counts[base + c * bins + bin], 1u);
        if (c == 0u && bin == 0u)
            atomicAdd(counts[u_offset + uint(u_listItem)], 1u);
    }
}
