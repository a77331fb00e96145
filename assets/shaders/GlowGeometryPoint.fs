#version 450 compatibility
// Glow: the full colour in the core, fading out towards the rim.
in vec2 f_uv;
in vec4 f_color;
out vec4 o_color;
void main()
{
    float r = length(f_uv);
    if (r > 1.0)
        discard;
    float glow = 1.0 - smoothstep(0.35, 1.0, r);
    o_color = vec4(f_color.rgb, f_color.a * glow);
}
