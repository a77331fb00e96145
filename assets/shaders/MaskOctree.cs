#version 450 compatibility
// Passes over one mask block of the mask pyramid (image unit 0), 16-bit mask ids.
//
// Sample mode 0 edits the block of one node (u_bbMin..u_bbMax in the unit
// coordinates of the volume box), in this order of precedence:
// - u_clear: the id u_maskID is wiped from the whole block;
// - u_idPair (a, b) both non-zero: a merge, voxels holding b take a;
// - otherwise only voxels inside the brush, inside the region box
//   (u_roibbMin..u_roibbMax) and, with u_considerPlanes, on the kept side of the
//   cut planes take part: a probe counts their ids into u_counts; else, with
//   u_paintVisible only where the image (texture unit 0) lies within the native
//   thresholds, painting writes u_maskID (with u_editCurrent only into voxels that
//   are 0 or hold it already) and erasing clears u_maskID (u_editCurrent) or any id.
// The brush sits at u_position in volume space with radius u_radius; the last
// element of u_iCubeRotation carries its type: 1 is a cube turned by the upper
// 3 x 3 (volume offsets into the cube's frame), anything else a sphere. A flat
// stroke (u_flatStrokeScale > 0) squeezes it along z by that factor.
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

layout(binding = 0) uniform sampler3D u_voxels;
layout(std430, binding = 5) buffer ProbeCounts
{
    uint u_counts[];
};

uniform vec3 u_bbMin;
uniform vec3 u_bbMax;
uniform vec3 u_roibbMin;
uniform vec3 u_roibbMax;
uniform int u_clear;
uniform uint u_maskID;
uniform vec3 u_position;
uniform vec3 u_volumeMin;
uniform vec3 u_scale;
uniform float u_radius;
uniform int u_erase;
uniform int u_editCurrent;
uniform mat4 u_iCubeRotation;
uniform float u_flatStrokeScale;
uniform int u_considerPlanes;
uniform int u_planeSize;
uniform vec4 u_planeList[10];
uniform int u_paintVisible;
uniform vec4 u_nativeThresholdLow;
uniform vec4 u_nativeThresholdHigh;
uniform int u_probe;
uniform uvec2 u_idPair;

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

bool InsideBrush(vec3 p)
{
    vec3 d = p - u_position;
    const int type = int(round(u_iCubeRotation[3][3]));
    if (type == 1)
        d = mat3(u_iCubeRotation) * d;
    if (u_flatStrokeScale > 0.0)
        d.z /= u_flatStrokeScale;
    if (type == 1)
        return all(lessThanEqual(abs(d), vec3(u_radius)));
    return dot(d, d) <= u_radius * u_radius;
}

bool CutAway(vec3 p)
{
    if (u_considerPlanes == 0)
        return false;
    for (int i = 0; i < u_planeSize && i < 10; ++i)
    {
        const vec4 plane = u_planeList[i];
        if (plane.xyz != vec3(0.0) && dot(plane.xyz, p) + plane.w < 0.0)
            return true;
    }
    return false;
}

// Shown under the thresholds on some channel: a zero sample never is.
bool Visible(vec3 texel)
{
    const vec4 value = textureLod(u_voxels, texel, 0.0);
    const vec4 inside = vec4(greaterThan(value, vec4(0.0))) * vec4(greaterThanEqual(value, u_nativeThresholdLow)) *
                        vec4(lessThanEqual(value, u_nativeThresholdHigh));
    return any(greaterThan(inside, vec4(0.0)));
}

void Paint(ivec3 voxel, ivec3 size)
{
    const uint id = imageLoad(u_octree, voxel).r;
    if (u_clear != 0)
    {
        if (id == u_maskID)
            imageStore(u_octree, voxel, uvec4(0u));
        return;
    }
    if (u_idPair.x != 0u && u_idPair.y != 0u)
    {
        if (id == u_idPair.y)
            imageStore(u_octree, voxel, uvec4(u_idPair.x, 0u, 0u, 0u));
        return;
    }
    const vec3 texel = (vec3(voxel) + 0.5) / vec3(size);
    const vec3 unit = mix(u_bbMin, u_bbMax, texel);
    if (any(lessThan(unit, u_roibbMin)) || any(greaterThan(unit, u_roibbMax)))
        return;
    const vec3 p = u_volumeMin + unit / u_scale;
    if (!InsideBrush(p) || CutAway(p))
        return;
    if (u_probe != 0)
    {
        atomicAdd(u_counts[id], 1u);
        return;
    }
    if (u_paintVisible != 0 && !Visible(texel))
        return;
    if (u_erase != 0)
    {
        if (u_editCurrent != 0 ? id == u_maskID : id != 0u)
            imageStore(u_octree, voxel, uvec4(0u));
    }
    else if (u_editCurrent == 0 || id == 0u || id == u_maskID)
        imageStore(u_octree, voxel, uvec4(u_maskID, 0u, 0u, 0u));
}

void main()
{
    const ivec3 size = imageSize(u_octree);
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, size)))
        return;
    if (u_sampleMode == 1)
        DownSample(voxel, size);
    else
        Paint(voxel, size);
}
