#version 450 compatibility
in vec3 v_normal;
in vec4 v_color;
uniform vec4 u_diffuse;
uniform vec3 u_sunDirection;
uniform vec3 u_sunLuminance;
uniform vec3 u_skyLuminance;
out vec4 o_color;
void main()
{
    float sun = max(dot(normalize(v_normal + vec3(1e-6)), normalize(u_sunDirection + vec3(1e-6))), 0.0);
    vec3 light = u_skyLuminance + u_sunLuminance * sun;
    o_color = vec4(u_diffuse.rgb * v_color.rgb * light, u_diffuse.a * v_color.a);
}
