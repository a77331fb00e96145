#version 450 compatibility
// Flat faces lit by the sun and the sky.
uniform mat4 u_WV;
uniform vec3 u_sunDirection;
uniform vec3 u_sunLuminance;
uniform vec3 u_skyLuminance;
in vec3 f_normal;
in vec4 f_color;
out vec4 o_color;
void main()
{
    vec3 sunView = normalize(mat3(u_WV) * u_sunDirection);
    vec3 n = normalize(f_normal);
    float sun = max(dot(n, sunView), 0.0);
    float sky = 0.5 + 0.5 * n.z;
    o_color = vec4(f_color.rgb * (u_sunLuminance * sun + u_skyLuminance * sky * 0.5), f_color.a);
}
