#version 450 compatibility
// DVID slice: the three corners go to view space, where the plane stage completes
// the parallelogram (an affine map keeps it one).
in vec3 a_pos;
uniform mat4 u_WV;
out vec3 g_pos;
void main()
{
    g_pos = (u_WV * vec4(a_pos, 1.0)).xyz;
    gl_Position = vec4(g_pos, 1.0);
}
