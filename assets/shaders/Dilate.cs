#version 450 compatibility
// One step of mask growth over one mask block (16-bit mask ids): an empty voxel
// whose image value (texture unit 0, channel u_channel) lies within u_thresholds
// takes the lowest id among its six face neighbours. The ids are read from the
// block as it was before the step (image unit 1) and written to the block (image
// unit 0), so a step grows every mask by exactly one voxel.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r16ui, binding = 0) writeonly uniform uimage3D u_octree;
layout(r16ui, binding = 1) readonly uniform uimage3D u_before;
layout(binding = 0) uniform sampler3D u_voxels;

uniform int u_channel;
uniform vec2 u_thresholds;

void main()
{
    const ivec3 size = imageSize(u_before);
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, size)) || imageLoad(u_before, voxel).r != 0u)
        return;
    const float value = texture(u_voxels, (vec3(voxel) + 0.5) / vec3(size))[clamp(u_channel, 0, 3)];
    if (value < u_thresholds.x || value > u_thresholds.y)
        return;
    uint grown = 0u;
    for (int i = 0; i < 6; ++i)
    {
        ivec3 at = voxel;
        at[i / 2] += (i & 1) == 0 ? -1 : 1;
        if (any(lessThan(at, ivec3(0))) || any(greaterThanEqual(at, size)))
            continue;
        const uint id = imageLoad(u_before, at).r;
        if (id != 0u && (grown == 0u || id < grown))
            grown = id;
    }
    if (grown != 0u)
        imageStore(u_octree, voxel, uvec4(grown, 0u, 0u, 0u));
}
