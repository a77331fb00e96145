#version 450 compatibility
// A flat panel in the proxy's colour.
in vec4 v_color;
out vec4 o_color;
void main()
{
    o_color = v_color;
}
