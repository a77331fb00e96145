#version 450 compatibility
// Rebuilds a mask block from the part of a coarser, up-to-date ancestor's block
// that covers it. Mask ids are labels: every fine voxel takes the id of the
// coarse voxel it lies in, never a blend of neighbours.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r16ui, binding = 0) uniform readonly uimage3D u_source;
layout(r16ui, binding = 1) uniform writeonly uimage3D u_target;

// The target's box in the unit coordinates of the source block.
uniform vec3 u_bbMin;
uniform vec3 u_bbMax;

void main()
{
    const ivec3 size = imageSize(u_target);
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, size)))
        return;
    const ivec3 sourceSize = imageSize(u_source);
    const vec3 unit = u_bbMin + (vec3(voxel) + 0.5) / vec3(size) * (u_bbMax - u_bbMin);
    const ivec3 from = clamp(ivec3(floor(unit * vec3(sourceSize))), ivec3(0), sourceSize - 1);
    imageStore(u_target, voxel, imageLoad(u_source, from));
}
