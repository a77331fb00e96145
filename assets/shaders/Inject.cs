#version 430
// Marks counting points in the overlap mask (image unit 2, 16-bit ids stored
// normalised). Each invocation takes one point of the packed list at binding 3
// (three floats a point), maps it with u_iTransform into the cell grid of the
// mask and writes u_maskID into that cell, the id the volume renderer tints.
// Invocations are numbered x fastest over a grid 512 wide on each axis; those
// beyond u_pointCount and points that map outside the grid do nothing.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r16, binding = 2) writeonly uniform image3D u_overlapMask;

layout(std430, binding = 3) readonly buffer Points
{
    float u_points[];
};

uniform int u_pointCount;
uniform mat4 u_iTransform;
uniform uint u_maskID;

void main()
{
    uvec3 id = gl_GlobalInvocationID;
    uint index = id.x + id.y * 512u + id.z * 512u * 512u;
    if (index >= uint(u_pointCount))
        return;
    vec3 p = vec3(u_points[3u * index], u_points[3u * index + 1u], u_points[3u * index + 2u]);
    ivec3 cell = ivec3(floor((u_iTransform * vec4(p, 1.0)).xyz));
    if (any(lessThan(cell, ivec3(0))) || any(greaterThanEqual(cell, imageSize(u_overlapMask))))
        return;
    imageStore(u_overlapMask, cell, vec4(float(u_maskID) / 65535.0));
}
