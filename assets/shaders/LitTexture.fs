#version 450 compatibility
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec3 u_sunDirection;
uniform vec3 u_sunLuminance;
uniform vec3 u_skyLuminance;
out vec4 o_color;
void main()
{
    float sun = max(dot(normalize(v_normal + vec3(1e-6)), normalize(u_sunDirection + vec3(1e-6))), 0.0);
    vec4 albedo = texture(u_texture, v_uv) * v_color;
    o_color = vec4(albedo.rgb * (u_skyLuminance + u_sunLuminance * sun), albedo.a);
}
