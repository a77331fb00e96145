#version 450 compatibility
// The sprite's texture tinted by the colour; with u_alphaOnly set, the colour alone
// through the texture's alpha.
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform int u_alphaOnly;
out vec4 o_color;
void main()
{
    vec4 texel = texture(u_texture, v_uv);
    o_color = u_alphaOnly != 0 ? vec4(u_color.rgb, u_color.a * texel.a) : texel * u_color;
}
