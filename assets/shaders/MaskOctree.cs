#version 450 compatibility
// Passes over one mask block of the mask pyramid (image unit 0), 16-bit mask ids.
//
// Sample mode 1 folds children into their parent: in the part of the parent that
// belongs to child j (bit j of u_bitMask set), each parent voxel takes the most
// frequent non-zero id among the child voxels it covers, the lowest id on ties
// and 0 only when all of them are 0, so that a thin mask still reaches the root.
// The parts of children whose bit is clear keep the parent's voxels.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r16ui, binding = 0) uniform uimage3D u_octree;

uniform sampler3D u_mask0;
uniform sampler3D u_mask1;
uniform sampler3D u_mask2;
uniform sampler3D u_mask3;
uniform sampler3D u_mask4;
uniform sampler3D u_mask5;
uniform sampler3D u_mask6;
uniform sampler3D u_mask7;

uniform int u_sampleMode;
uniform uint u_bitMask;
uniform int u_treeK;

// The children are 16-bit normalised textures: scale back to the stored id.
uint ChildLabel(int child, ivec3 at)
{
    float value = 0.0;
    switch (child)
    {
    case 0: value = texelFetch(u_mask0, clamp(at, ivec3(0), textureSize(u_mask0, 0) - 1), 0).r; break;
    case 1: value = texelFetch(u_mask1, clamp(at, ivec3(0), textureSize(u_mask1, 0) - 1), 0).r; break;
    case 2: value = texelFetch(u_mask2, clamp(at, ivec3(0), textureSize(u_mask2, 0) - 1), 0).r; break;
    case 3: value = texelFetch(u_mask3, clamp(at, ivec3(0), textureSize(u_mask3, 0) - 1), 0).r; break;
    case 4: value = texelFetch(u_mask4, clamp(at, ivec3(0), textureSize(u_mask4, 0) - 1), 0).r; break;
    case 5: value = texelFetch(u_mask5, clamp(at, ivec3(0), textureSize(u_mask5, 0) - 1), 0).r; break;
    case 6: value = texelFetch(u_mask6, clamp(at, ivec3(0), textureSize(u_mask6, 0) - 1), 0).r; break;
    default: value = texelFetch(u_mask7, clamp(at, ivec3(0), textureSize(u_mask7, 0) - 1), 0).r; break;
    }
    return uint(round(value * 65535.0));
}

void DownSample(ivec3 voxel, ivec3 size)
{
    const bool octree = u_treeK == 8;
    // A plane pyramid splits x and y only.
    const ivec3 halfSize = octree ? size / 2 : ivec3(size.xy / 2, size.z);
    const ivec3 octant = ivec3(greaterThanEqual(voxel, halfSize));
    const int child = octant.x + 2 * octant.y + 4 * octant.z;
    if ((u_bitMask & (1u << uint(child))) == 0u)
        return;
    const ivec3 local = voxel - octant * halfSize;
    const ivec3 base = octree ? local * 2 : ivec3(local.xy * 2, local.z);
    const int count = octree ? 8 : 4;

    uint labels[8];
    for (int i = 0; i < count; ++i)
        labels[i] = ChildLabel(child, base + ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));

    uint best = 0u;
    int bestCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint id = labels[i];
        if (id == 0u)
            continue;
        int n = 0;
        for (int j = 0; j < count; ++j)
            n += labels[j] == id ? 1 : 0;
        if (n > bestCount || (n == bestCount && id < best))
        {
            best = id;
            bestCount = n;
        }
    }
    imageStore(u_octree, voxel, uvec4(best, 0u, 0u, 0u));
}

void main()
{
    const ivec3 size = imageSize(u_octree);
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, size)))
        return;
    if (u_sampleMode == 1)
        DownSample(voxel, size);
}
