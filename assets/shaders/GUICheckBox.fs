#version 450 compatibility
// A check box: a frame two pixels wide, filled when checked, dimmed when disabled.
in vec2 v_local;
in vec4 v_color;
uniform vec2 u_dimensionsInPixels;
uniform float u_checked;
uniform float u_enabled;
out vec4 o_color;
void main()
{
    vec2 halfSize = max(u_dimensionsInPixels, vec2(1.0));
    vec2 fromEdge = (1.0 - abs(v_local)) * halfSize;
    float frame = min(fromEdge.x, fromEdge.y) < 2.0 ? 1.0 : 0.0;
    float fill = min(fromEdge.x, fromEdge.y) > 4.0 ? u_checked : 0.0;
    float alpha = max(frame, fill) * v_color.a * mix(0.4, 1.0, u_enabled);
    o_color = vec4(v_color.rgb, alpha);
}
