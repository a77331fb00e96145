#version 450 compatibility
// One box: the columns of its placement matrix and its 0..255 colour.
in vec4 a_tangent;
in vec4 a_binormal;
in vec4 a_normal;
in vec4 a_pos;
in vec4 a_color;
out mat4 g_placement;
out vec4 g_color;
void main()
{
    g_placement = mat4(a_tangent, a_binormal, a_normal, a_pos);
    g_color = a_color / 255.0;
    gl_Position = a_pos;
}
