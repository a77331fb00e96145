#version 450 compatibility
// Glow across the band: full colour on the axis, fading to the edges.
in vec2 f_uv;
in vec4 f_color;
out vec4 o_color;
void main()
{
    float glow = 1.0 - smoothstep(0.3, 1.0, abs(f_uv.x));
    o_color = vec4(f_color.rgb, f_color.a * glow);
}
