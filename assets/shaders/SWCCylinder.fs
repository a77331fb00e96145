#version 450 compatibility
// Cylinder shading across the band, sun and sky lighting, clip planes in the
// renderer's coordinates.
uniform mat4 u_IWV;
uniform vec3 u_sunDirectionWV;
uniform vec3 u_skyDirectionWV;
uniform vec3 u_sunLuminance;
uniform vec3 u_skyLuminance;
uniform float u_swcAlpha;
uniform int u_planeCount;
uniform vec4 u_planeList[10];
in vec3 f_viewPos;
in float f_across;
in vec4 f_color;
out vec4 o_color;
void main()
{
    vec3 local = (u_IWV * vec4(f_viewPos, 1.0)).xyz;
    for (int i = 0; i < u_planeCount && i < 10; ++i)
        if (dot(u_planeList[i], vec4(local, 1.0)) < 0.0)
            discard;
    float facing = sqrt(max(1.0 - f_across * f_across, 0.0));
    vec3 n = normalize(vec3(f_across, 0.0, facing));
    float sun = max(dot(n, normalize(u_sunDirectionWV)), 0.0);
    float sky = 0.5 + 0.5 * facing;
    o_color = vec4(f_color.rgb * (u_sunLuminance * sun + u_skyLuminance * sky), f_color.a * u_swcAlpha);
}
