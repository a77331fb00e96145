#version 450 compatibility
in vec3 v_normal;
in vec4 v_color;
uniform vec4 u_tint;
uniform float u_opacity;
out vec4 o_color;
void main()
{
    float rim = 1.0 - abs(normalize(v_normal + vec3(1e-6)).z);
    o_color = vec4(u_tint.rgb * v_color.rgb + vec3(rim * 0.2), u_opacity);
}
