#version 450 compatibility
// Sphere impostor: ray-sphere hit in view space, sun and sky lighting, clip planes
// in the renderer's coordinates.
uniform mat4 u_P;
uniform mat4 u_IWV;
uniform vec3 u_sunDirectionWV;
uniform vec3 u_skyDirectionWV;
uniform vec3 u_sunLuminance;
uniform vec3 u_skyLuminance;
uniform float u_swcAlpha;
uniform int u_planeCount;
uniform vec4 u_planeList[10];
in vec3 f_viewPos;
flat in vec3 f_centre;
flat in float f_radius;
in vec4 f_color;
out vec4 o_color;
void main()
{
    vec3 dir = normalize(f_viewPos);
    float b = dot(dir, f_centre);
    float c = dot(f_centre, f_centre) - f_radius * f_radius;
    float disc = b * b - c;
    if (disc < 0.0)
        discard;
    vec3 hit = dir * (b - sqrt(disc));
    vec3 local = (u_IWV * vec4(hit, 1.0)).xyz;
    for (int i = 0; i < u_planeCount && i < 10; ++i)
        if (dot(u_planeList[i], vec4(local, 1.0)) < 0.0)
            discard;
    vec3 n = normalize(hit - f_centre);
    float sun = max(dot(n, normalize(u_sunDirectionWV)), 0.0);
    float sky = 0.5 + 0.5 * dot(n, normalize(u_skyDirectionWV));
    vec3 colour = f_color.rgb * (u_sunLuminance * sun + u_skyLuminance * sky);
    o_color = vec4(colour, f_color.a * u_swcAlpha);
    vec4 clip = u_P * vec4(hit, 1.0);
    gl_FragDepth = 0.5 * clip.z / clip.w + 0.5;
}
