#version 450 compatibility
// A stroke node of the drawing brush: room position, brush radius, the controller's
// z axis and the colour as 0..255 values.
in vec3 a_pos;
in float a_weight;
in vec3 a_normal;
in vec4 a_color;
out vec3 g_pos;
out float g_size;
out vec3 g_normal;
out vec4 g_color;
void main()
{
    g_pos = a_pos;
    g_size = a_weight;
    g_normal = a_normal;
    g_color = a_color / 255.0;
    gl_Position = vec4(a_pos, 1.0);
}
