#version 430
// The ends of the distance-field flood. Pre-pass (u_preProcess 1): every voxel of
// the smoothed block (image unit 1) below u_threshold is background and becomes a
// seed holding its own position (rgb, in voxels / 255, alpha 1); the others start
// without a seed (alpha 0). Post-pass: the distance from each voxel to the seed the
// flood left it (image unit 2) goes into the block as 8 bits: 0 for background,
// 128 + twice the distance in voxels (at most 255) inside, 255 where no background
// was found at all.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r8, binding = 1) uniform image3D u_field;
layout(rgba8, binding = 2) uniform image3D u_state;

uniform ivec3 u_resultSize;
uniform float u_threshold;
uniform int u_preProcess;

void main()
{
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, u_resultSize)))
        return;
    if (u_preProcess != 0)
    {
        const bool background = imageLoad(u_field, voxel).r < u_threshold;
        imageStore(u_state, voxel, background ? vec4(vec3(voxel) / 255.0, 1.0) : vec4(0.0));
        return;
    }
    const vec4 state = imageLoad(u_state, voxel);
    float value = 255.0;
    if (state.a > 0.5)
    {
        const float distance = length(round(state.rgb * 255.0) - vec3(voxel));
        value = distance == 0.0 ? 0.0 : min(128.0 + round(2.0 * distance), 255.0);
    }
    imageStore(u_field, voxel, vec4(value / 255.0));
}
