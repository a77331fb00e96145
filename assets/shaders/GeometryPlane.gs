#version 450 compatibility
// A textured plane from three corners: origin, the end of the first edge and the end
// of the second; the fourth corner completes the parallelogram.
layout(triangles) in;
layout(triangle_strip, max_vertices = 4) out;
uniform mat4 u_WVP;
in vec3 g_pos[];
in float g_size[];
in vec4 g_color[];
out vec2 f_uv;
out vec4 f_color;
void main()
{
    vec3 corners[4] = vec3[4](g_pos[0], g_pos[1], g_pos[2], g_pos[1] + g_pos[2] - g_pos[0]);
    vec2 uvs[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i)
    {
        f_uv = uvs[i];
        f_color = g_color[min(i, 2)];
        gl_Position = u_WVP * vec4(corners[i], 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
