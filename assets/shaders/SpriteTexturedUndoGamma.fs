#version 450 compatibility
// The icon is read from an sRGB texture, which the sampler turns linear; the panel's
// target stores gamma-encoded colours, so the encoding is put back before tinting.
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main()
{
    vec4 texel = texture(u_texture, v_uv);
    o_color = vec4(pow(texel.rgb, vec3(1.0 / 2.2)), texel.a) * v_color;
}
