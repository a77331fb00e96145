#version 450 compatibility
// Grows one segment of a stroke (a line strip with adjacency) into the brush's
// surface: a flat ribbon in the controller's plane (brush 0, 2r wide) or a square
// tube (brush 1, the cube's cross-section). The strip's first and last segments
// have no primitive of their own, so the first and the last primitive draw them too.
layout(lines_adjacency) in;
layout(triangle_strip, max_vertices = 48) out;
uniform mat4 u_VP;
uniform int u_brushMode;
uniform int u_lastPoint;
in vec3 g_pos[];
in float g_size[];
in vec3 g_normal[];
in vec4 g_color[];
out vec3 f_worldPos;
out vec3 f_normal;
out vec4 f_color;

void Emit(vec3 p, vec3 n, vec4 c)
{
    f_worldPos = p;
    f_normal = n;
    f_color = c;
    gl_Position = u_VP * vec4(p, 1.0);
    EmitVertex();
}

// Two unit axes across the segment: the first lies in the brush plane.
void Frame(int a, int b, out vec3 along, out vec3 side, out vec3 up)
{
    along = g_pos[b] - g_pos[a];
    along = length(along) > 1e-8 ? normalize(along) : vec3(0.0, 0.0, 1.0);
    vec3 n = length(g_normal[a]) > 1e-8 ? normalize(g_normal[a]) : vec3(0.0, 0.0, 1.0);
    side = cross(n, along);
    if (length(side) < 1e-6)
        side = cross(abs(along.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0), along);
    side = normalize(side);
    up = normalize(cross(along, side));
}

void Segment(int a, int b)
{
    vec3 along;
    vec3 side;
    vec3 up;
    Frame(a, b, along, side, up);
    if (u_brushMode == 0)
    {
        Emit(g_pos[a] - side * g_size[a], up, g_color[a]);
        Emit(g_pos[a] + side * g_size[a], up, g_color[a]);
        Emit(g_pos[b] - side * g_size[b], up, g_color[b]);
        Emit(g_pos[b] + side * g_size[b], up, g_color[b]);
        EndPrimitive();
        return;
    }
    // The cube's half edge is r / sqrt(3): its corners lie on the brush sphere.
    float ha = g_size[a] * 0.57735026;
    float hb = g_size[b] * 0.57735026;
    vec3 corners[5] = vec3[5](side + up, -side + up, -side - up, side - up, side + up);
    for (int face = 0; face < 4; ++face)
    {
        vec3 n = normalize(corners[face] + corners[face + 1]);
        Emit(g_pos[a] + corners[face] * ha, n, g_color[a]);
        Emit(g_pos[a] + corners[face + 1] * ha, n, g_color[a]);
        Emit(g_pos[b] + corners[face] * hb, n, g_color[b]);
        Emit(g_pos[b] + corners[face + 1] * hb, n, g_color[b]);
        EndPrimitive();
    }
}

void main()
{
    if (gl_PrimitiveIDIn == 0)
        Segment(0, 1);
    Segment(1, 2);
    if (gl_PrimitiveIDIn == u_lastPoint)
        Segment(2, 3);
}
