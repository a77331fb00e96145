#version 430
// One jump-flooding pass: each voxel keeps the nearest of its own seed and the
// seeds of the voxels u_neighborStride away in each of the 26 directions, distances
// measured in physical units (u_voxelSize). State (texture unit u_voxels, written
// to image unit 1): seed position in rgb as voxels / 255, alpha 1 when there is one.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(rgba8, binding = 1) writeonly uniform image3D u_next;
uniform sampler3D u_voxels;

uniform ivec3 u_resultSize;
uniform ivec3 u_neighborStride;
uniform vec3 u_voxelSize;

void main()
{
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, u_resultSize)))
        return;
    const vec3 scale = all(greaterThan(u_voxelSize, vec3(0.0))) ? u_voxelSize : vec3(1.0);
    vec4 best = texelFetch(u_voxels, voxel, 0);
    float bestDistance = best.a > 0.5 ? length((round(best.rgb * 255.0) - vec3(voxel)) * scale) : 1e30;
    for (int z = -1; z <= 1; ++z)
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
            {
                const ivec3 at = voxel + ivec3(x, y, z) * u_neighborStride;
                if (any(lessThan(at, ivec3(0))) || any(greaterThanEqual(at, u_resultSize)))
                    continue;
                const vec4 candidate = texelFetch(u_voxels, at, 0);
                if (candidate.a < 0.5)
                    continue;
                const float distance = length((round(candidate.rgb * 255.0) - vec3(voxel)) * scale);
                if (distance < bestDistance)
                {
                    best = candidate;
                    bestDistance = distance;
                }
            }
    imageStore(u_next, voxel, best);
}
