#version 450 compatibility
// Texture tinted by the vertex colour.
uniform sampler2D u_texture;
in vec2 f_uv;
in vec4 f_color;
out vec4 o_color;
void main()
{
    o_color = texture(u_texture, f_uv) * f_color;
}
