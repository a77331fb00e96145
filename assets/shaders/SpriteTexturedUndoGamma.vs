#version 450 compatibility
// A radial menu icon on its GUI element: the unit quad's corners (±1, ±1) land on the
// element's rectangle through its local 2-D transform; the proxy's colour arrives as
// instance data on unit 14.
in vec3 a_pos;
in vec2 a_uv;
uniform mat4 u_VP;
uniform mat3 u_local2dTransform;
uniform vec2 u_uv0;
uniform vec2 u_uvt;
layout(binding = 14) uniform samplerBuffer u_color_tbo;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    vec3 p = u_local2dTransform * vec3(a_pos.xy, 1.0);
    v_uv = u_uv0 + a_uv * u_uvt;
    v_color = texelFetch(u_color_tbo, 0);
    gl_Position = u_VP * vec4(p.xy, 0.0, 1.0);
}
