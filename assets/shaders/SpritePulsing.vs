#version 450 compatibility
// A sprite of a GUI document that pulses (the key-frame timeline's cursor between
// key frames): the unit quad placed on the element's rectangle, in the proxy's colour.
in vec3 a_pos;
in vec2 a_uv;
uniform mat4 u_VP;
uniform mat3 u_local2dTransform;
uniform vec2 u_uv0;
uniform vec2 u_uvt;
layout(binding = 14) uniform samplerBuffer u_color_tbo;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
void main()
{
    vec3 p = u_local2dTransform * vec3(a_pos.xy, 1.0);
    v_uv = u_uv0 + a_uv * u_uvt;
    v_local = a_pos.xy;
    v_color = texelFetch(u_color_tbo, 0);
    gl_Position = u_VP * vec4(p.xy, 0.0, 1.0);
}
