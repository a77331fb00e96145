#version 450 compatibility
uniform vec4 u_highlightColor;
uniform float u_mode;
out vec4 o_color;
void main()
{
    // The rim is a darker shade of the glow, so the outline reads against bright rooms.
    o_color = vec4(u_highlightColor.rgb * (0.5 + 0.5 * u_mode), u_highlightColor.a);
}
