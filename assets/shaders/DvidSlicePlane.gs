#version 450 compatibility
// The slice plane from three view-space corners: the slice's first pixel corner, its
// neighbour along the width and its neighbour along the height.
layout(triangles) in;
layout(triangle_strip, max_vertices = 4) out;
uniform mat4 u_P;
in vec3 g_pos[];
out vec2 f_uv;
void main()
{
    vec3 corners[4] = vec3[4](g_pos[0], g_pos[1], g_pos[2], g_pos[1] + g_pos[2] - g_pos[0]);
    vec2 uvs[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i)
    {
        f_uv = uvs[i];
        gl_Position = u_P * vec4(corners[i], 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
