#version 450 compatibility
// One view of the virtual display from the shared panel grid: grid coordinates 0..1
// across and up become a rectangle of half-width radius * sin(half-angle) and
// half-height u_size.y in the view's local plane z = 0, facing +z. That is exactly
// the rectangle the pointer's hit test uses, so the cursor lands where it is drawn.
// With u_curved set (the radial menus) the same width is bent round an arc of the
// radius, its edges in the plane and its middle set back.
uniform mat4 u_WVP;
uniform vec2 u_size;
uniform float u_angle;
uniform int u_curved;
in vec2 a_pos;
out vec2 f_uv;
void main()
{
    float across = a_pos.x * 2.0 - 1.0;
    float y = (a_pos.y * 2.0 - 1.0) * u_size.y;
    vec3 p;
    if (u_curved != 0)
    {
        float theta = across * u_angle;
        p = vec3(u_size.x * sin(theta), y, u_size.x * (cos(u_angle) - cos(theta)));
    }
    else
        p = vec3(across * u_size.x * sin(u_angle), y, 0.0);
    f_uv = a_pos;
    gl_Position = u_WVP * vec4(p, 1.0);
}
