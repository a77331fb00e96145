#version 450 compatibility
// Colocalisation counts of one brick of the draw list (texture unit 0): a voxel
// is present in a channel when its value lies within that channel's threshold
// and is not 0. counts[u_listItem * 3] counts voxels present in both channels
// u_chn1 and u_chn2, counts[u_listItem * 3 + 1] those present in u_chn1 and
// counts[u_listItem * 3 + 2] those present in u_chn2. Mask and region box limit
// the voxels as in the histogram.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(std430, binding = 2) buffer ColocCounts
{
    uint counts[];
};

uniform sampler3D u_voxels;
uniform sampler3D u_mask;
uniform vec4 u_threshold_low;
uniform vec4 u_threshold_high;
uniform int u_useMask;
uniform uint u_maskID;
uniform int u_chn1;
uniform int u_chn2;
uniform int u_listItem;
uniform vec3 u_bbMin;
uniform vec3 u_bbMax;
uniform mat4 u_roiITransform;

bool Present(float x, int c)
{
    return x > 0.0 && x >= u_threshold_low[c] && x <= u_threshold_high[c];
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
    const int a = clamp(u_chn1, 0, 3);
    const int b = clamp(u_chn2, 0, 3);
    const bool first = Present(value[a], a);
    const bool second = Present(value[b], b);
    const uint base = uint(u_listItem) * 3u;
    if (first && second)
        atomicAdd(counts[base], 1u);
    if (first)
        atomicAdd(counts[base + 1u], 1u);
    if (second)
        atomicAdd(counts[base + 2u], 1u);
}
