#version 450 compatibility
// The colour bar under the histogram: the transfer function's colours from left to right.
in vec2 v_uv;
uniform vec4 u_colors[256];
out vec4 o_color;
void main()
{
    int bin = int(clamp(v_uv.x, 0.0, 1.0) * 255.0);
    o_color = vec4(u_colors[bin].rgb, 1.0);
}
