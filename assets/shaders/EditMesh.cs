#version 450
// Mesh painting: hides the vertices inside the brush sphere (centre u_stroke.xyz,
// radius |u_stroke.w|) or shows them again, working on the vertex buffer itself. A
// hidden vertex has the sign bit of its fourth normal byte set (its material
// number stays in the other bits); the counter holds the number of hidden vertices.
layout(local_size_x = 64) in;
layout(binding = 2, offset = 0) uniform atomic_uint u_painted;
layout(std430, binding = 3) buffer Vertices
{
    uint words[];
};
uniform uint u_vertexCount;
uniform uint u_stride;
uniform uint u_hide;
uniform vec4 u_stroke;
uniform uint u_reset;

const uint kHiddenBit = 0x80000000u;

void main()
{
    uvec3 groups = gl_NumWorkGroups;
    uint group = gl_WorkGroupID.x + groups.x * (gl_WorkGroupID.y + groups.y * gl_WorkGroupID.z);
    uint vertex = group * 64u + gl_LocalInvocationIndex;
    if (vertex >= u_vertexCount)
        return;
    uint base = vertex * u_stride;
    uint normal = words[base + 3u];
    bool hidden = (normal & kHiddenBit) != 0u;
    if (u_reset != 0u)
    {
        if (hidden)
        {
            words[base + 3u] = normal & ~kHiddenBit;
            atomicCounterDecrement(u_painted);
        }
        return;
    }
    vec3 position = vec3(uintBitsToFloat(words[base]), uintBitsToFloat(words[base + 1u]),
                         uintBitsToFloat(words[base + 2u]));
    if (distance(position, u_stroke.xyz) > abs(u_stroke.w))
        return;
    if (u_hide != 0u && !hidden)
    {
        words[base + 3u] = normal | kHiddenBit;
        atomicCounterIncrement(u_painted);
    }
    else if (u_hide == 0u && hidden)
    {
        words[base + 3u] = normal & ~kHiddenBit;
        atomicCounterDecrement(u_painted);
    }
}
