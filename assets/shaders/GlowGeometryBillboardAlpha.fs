#version 450 compatibility
// Texture tinted by the vertex colour; with u_ignoreDepth the plane is drawn in front
// of everything already in the depth buffer.
uniform sampler2D u_texture;
uniform int u_ignoreDepth;
in vec2 f_uv;
in vec4 f_color;
out vec4 o_color;
void main()
{
    o_color = texture(u_texture, f_uv) * f_color;
    if (o_color.a <= 0.0)
        discard;
    gl_FragDepth = u_ignoreDepth != 0 ? 0.0 : gl_FragCoord.z;
}
