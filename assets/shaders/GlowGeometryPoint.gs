#version 450 compatibility
// A glowing point: a view-facing square of the vertex size around the vertex.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform mat4 u_WV;
uniform mat4 u_P;
in vec3 g_pos[];
in float g_size[];
in vec4 g_color[];
out vec2 f_uv;
out vec4 f_color;
void main()
{
    vec4 centre = u_WV * vec4(g_pos[0], 1.0);
    float scale = length(u_WV[0].xyz);
    float half_size = 0.5 * g_size[0] * scale;
    for (int i = 0; i < 4; ++i)
    {
        vec2 corner = vec2((i & 1) == 0 ? -1.0 : 1.0, (i & 2) == 0 ? -1.0 : 1.0);
        f_uv = corner;
        f_color = g_color[0];
        gl_Position = u_P * (centre + vec4(corner * half_size, 0.0, 0.0));
        EmitVertex();
    }
    EndPrimitive();
}
