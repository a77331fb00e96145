#version 450 compatibility
// A lit tube seen from the side: brightest on the axis, a glowing rim.
in vec2 f_uv;
in vec4 f_color;
out vec4 o_color;
void main()
{
    float x = abs(f_uv.x);
    float facing = sqrt(max(1.0 - x * x, 0.0));
    vec3 colour = f_color.rgb * (0.35 + 0.65 * facing) + vec3(0.25) * pow(facing, 16.0);
    o_color = vec4(colour, f_color.a * (1.0 - smoothstep(0.85, 1.0, x)));
}
