#version 450 compatibility
// Skeleton geometry: position, radius and 0..255 colour handed on to the geometry stage.
in vec3 a_pos;
in float a_weight;
in vec4 a_color;
out vec3 g_pos;
out float g_size;
out vec4 g_color;
void main()
{
    g_pos = a_pos;
    g_size = a_weight;
    g_color = a_color / 255.0;
    gl_Position = vec4(a_pos, 1.0);
}
