#version 450 compatibility
// Mask volumes of one brick of the draw list: every voxel of the brick (texture
// unit 0) adds one to counts[u_listItem * 65536 + id], id being the mask id that
// the node's mask (unit 6) holds there; voxels outside the region box
// (u_roiITransform) do not count.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(std430, binding = 3) buffer MaskCounts
{
    uint counts[];
};

uniform sampler3D u_voxels;
uniform sampler3D u_mask;
uniform int u_listItem;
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
    const ivec3 maskSize = textureSize(u_mask, 0);
    const uint id = min(uint(round(texelFetch(u_mask, min(voxel, maskSize - 1), 0).r * 65535.0)), 65535u);
    atomicAdd(counts[uint(u_listItem) * 65536u + id], 1u);
}
