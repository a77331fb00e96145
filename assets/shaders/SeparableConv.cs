#version 430
// One axis of a box smoothing over a region of a block (texture unit u_voxels):
// pass 0 reads channel u_channel from u_min on, sets values below u_threshold to 0
// and smooths along x; passes 1 and 2 smooth the previous 8-bit result along y and
// z. Samples outside the source block repeat its edge.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;

layout(r8, binding = 1) writeonly uniform image3D u_result;
uniform sampler3D u_voxels;

uniform ivec3 u_kernelSize;
uniform ivec3 u_resultSize;
uniform ivec3 u_inputSize;
uniform ivec3 u_min;
uniform int u_channel;
uniform int u_pass;
uniform float u_threshold;

float Sample(ivec3 at)
{
    at = clamp(at, ivec3(0), max(u_inputSize - 1, ivec3(0)));
    const float value = texelFetch(u_voxels, at, 0)[clamp(u_channel, 0, 3)];
    return value >= u_threshold ? value : 0.0;
}

void main()
{
    const ivec3 voxel = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(voxel, u_resultSize)))
        return;
    const int axis = clamp(u_pass, 0, 2);
    const int reach = max(u_kernelSize[axis], 1) / 2;
    ivec3 step = ivec3(0);
    step[axis] = 1;
    float sum = 0.0;
    for (int i = -reach; i <= reach; ++i)
        sum += Sample(u_min + voxel + step * i);
    imageStore(u_result, voxel, vec4(sum / float(2 * reach + 1)));
}
