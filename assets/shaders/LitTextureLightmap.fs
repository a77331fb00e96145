#version 450 compatibility
in vec2 v_uv;
in vec2 v_uv2;
in vec4 v_color;
uniform sampler2D u_texture;
uniform sampler2D u_lightmap;
out vec4 o_color;
void main()
{
    vec4 albedo = texture(u_texture, v_uv) * v_color;
    o_color = vec4(albedo.rgb * texture(u_lightmap, v_uv2).rgb, albedo.a);
}
