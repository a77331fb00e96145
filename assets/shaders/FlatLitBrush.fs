#version 450 compatibility
// Two-sided diffuse light from the sun and the sky, with a little specular towards
// the eye.
uniform vec3 u_sunDirection;
uniform vec3 u_sunLuminance;
uniform vec3 u_skyLuminance;
uniform vec4 u_eyePosition;
in vec3 f_worldPos;
in vec3 f_normal;
in vec4 f_color;
out vec4 o_color;
void main()
{
    vec3 n = normalize(f_normal);
    vec3 toEye = normalize(u_eyePosition.xyz - f_worldPos);
    if (dot(n, toEye) < 0.0)
        n = -n;
    vec3 sun = normalize(u_sunDirection);
    float diffuse = max(dot(n, sun), 0.0);
    float specular = pow(max(dot(reflect(-sun, n), toEye), 0.0), 16.0);
    vec3 light = u_skyLuminance + u_sunLuminance * diffuse;
    o_color = vec4(f_color.rgb * light + u_sunLuminance * specular * 0.25, f_color.a);
}
