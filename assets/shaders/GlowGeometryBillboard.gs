#version 450 compatibility
// A textured billboard facing the viewer; u_textureTransform holds the texture's size
// in pixels (x, y) and half of it (z, w), or zeros for a square of one pixel. The
// vertex's size is the room's length of one of those pixels, so a label keeps the
// shape and the size its text was drawn at.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform mat4 u_WV;
uniform mat4 u_P;
uniform vec4 u_textureTransform;
in vec3 g_pos[];
in float g_size[];
in vec4 g_color[];
out vec2 f_uv;
out vec4 f_color;
void main()
{
    vec4 centre = u_WV * vec4(g_pos[0], 1.0);
    float scale = length(u_WV[0].xyz);
    vec2 pixels = vec2(1.0);
    if (u_textureTransform.x > 0.0 && u_textureTransform.y > 0.0)
        pixels = u_textureTransform.xy;
    vec2 extent = pixels * 0.5 * g_size[0] * scale;
    for (int i = 0; i < 4; ++i)
    {
        vec2 corner = vec2((i & 1) == 0 ? -1.0 : 1.0, (i & 2) == 0 ? -1.0 : 1.0);
        f_uv = corner * 0.5 + 0.5;
        f_color = g_color[0];
        gl_Position = u_P * (centre + vec4(corner * extent, 0.0, 0.0));
        EmitVertex();
    }
    EndPrimitive();
}
