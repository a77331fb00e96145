#version 450 compatibility
// A skeleton cylinder: a band along the segment whose half-width at each end is that
// end's radius (the vertex size is the diameter, in room units like the spheres'), facing the viewer.
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform mat4 u_WV;
uniform mat4 u_P;
uniform float u_sizeScale;
in vec3 g_pos[];
in float g_size[];
in vec4 g_color[];
out vec3 f_viewPos;
out float f_across;
out vec4 f_color;
void main()
{
    vec4 a = u_WV * vec4(g_pos[0], 1.0);
    vec4 b = u_WV * vec4(g_pos[1], 1.0);
    float scale = u_sizeScale;
    vec3 along = b.xyz - a.xyz;
    vec3 toEye = -normalize(a.xyz + b.xyz + vec3(1e-6));
    vec3 side = cross(along, toEye);
    side = length(side) > 1e-8 ? normalize(side) : vec3(1.0, 0.0, 0.0);
    for (int i = 0; i < 4; ++i)
    {
        int end = i >> 1;
        float across = (i & 1) == 0 ? -1.0 : 1.0;
        vec4 p = (end == 0 ? a : b) + vec4(side * across * 0.5 * g_size[end] * scale, 0.0);
        f_viewPos = p.xyz;
        f_across = across;
        f_color = g_color[end];
        gl_Position = u_P * p;
        EmitVertex();
    }
    EndPrimitive();
}
