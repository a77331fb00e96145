#version 450 compatibility
// The slice image is one 8-bit channel, shown as grey.
in vec2 f_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main()
{
    float value = texture(u_texture, f_uv).r;
    o_color = vec4(value, value, value, 1.0);
}
