#version 450 compatibility
// The saturation-value square of a hue: white to the pure hue from left to right,
// black at the bottom.
in vec2 v_uv;
uniform vec3 u_color;
out vec4 o_color;
void main()
{
    float saturation = clamp(v_uv.x, 0.0, 1.0);
    float value = 1.0 - clamp(v_uv.y, 0.0, 1.0);
    o_color = vec4(mix(vec3(1.0), u_color, saturation) * value, 1.0);
}
