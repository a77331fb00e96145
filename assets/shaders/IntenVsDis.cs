#version 450 compatibility
// Intensity profiles along the ray caster's rays: u_boxITransform takes volume
// positions into the box's own frame, the cube [-1, 1] on every axis, which
// holds u_planeRes.x (along x) by u_planeRes.y (along z) rays running from its
// top face (y = +1) down to its bottom face, cut into u_disIntervalCount
// intervals; interval 0 lies next to the top face. Every voxel of one brick
// (texture unit 0) inside the box adds to its ray's interval, each addition
// times u_voxelWeight: [0] the channel-weighted intensity (u_weights) in 1/255
// steps, [1] one per voxel, [2] one per voxel whose weighted intensity is not 0.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(std430, binding = 1) buffer Profiles
{
    uint values[];
};

uniform sampler3D u_voxels;
uniform int u_disIntervalCount;
uniform mat4 u_boxITransform;
uniform vec3 u_objectDimensions;
uniform vec2 u_planeRes;
uniform vec4 u_weights;
uniform uint u_voxelWeight;
uniform vec3 u_bbMin;
uniform vec3 u_bbMax;

void main()
{
    const ivec3 size = textureSize(u_voxels, 0);
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, size)))
        return;
    const vec3 unit = mix(u_bbMin, u_bbMax, (vec3(voxel) + 0.5) / vec3(size));
    const vec3 local = (unit - 0.5) * u_objectDimensions;
    // The box's frame scaled to [0, 1) on every axis.
    const vec3 r = (u_boxITransform * vec4(local, 1.0)).xyz * 0.5 + 0.5;
    if (any(lessThan(r, vec3(0.0))) || any(greaterThanEqual(r, vec3(1.0))))
        return;
    const ivec2 plane = ivec2(max(u_planeRes, vec2(1.0)));
    const int rx = min(int(r.x * float(plane.x)), plane.x - 1);
    const int ry = min(int(r.z * float(plane.y)), plane.y - 1);
    const int n = max(u_disIntervalCount, 1);
    // Intervals count down from the top face, where the rays enter.
    const int k = min(int((1.0 - r.y) * float(n)), n - 1);
    const float intensity = dot(texelFetch(u_voxels, voxel, 0), u_weights);
    const uint at = uint(((ry * plane.x + rx) * n + k) * 3);
    atomicAdd(values[at], uint(round(intensity * 255.0)) * u_voxelWeight);
    atomicAdd(values[at + 1u], u_voxelWeight);
    if (intensity > 0.0)
        atomicAdd(values[at + 2u], u_voxelWeight);
}
