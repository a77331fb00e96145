#version 450 compatibility
// A sphere impostor: a view-facing square around the centre, the sphere itself is
// traced per fragment. The vertex size is the diameter in room units: the model
// matrix places the centre but does not scale the size (u_sizeScale is the view's scale).
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
uniform mat4 u_WV;
uniform mat4 u_P;
uniform float u_sizeScale;
in vec3 g_pos[];
in float g_size[];
in vec4 g_color[];
out vec3 f_viewPos;
flat out vec3 f_centre;
flat out float f_radius;
out vec4 f_color;
void main()
{
    vec4 centre = u_WV * vec4(g_pos[0], 1.0);
    float radius = 0.5 * g_size[0] * u_sizeScale;
    for (int i = 0; i < 4; ++i)
    {
        vec2 corner = vec2((i & 1) == 0 ? -1.0 : 1.0, (i & 2) == 0 ? -1.0 : 1.0);
        // Moved towards the viewer so that the square covers the sphere's silhouette.
        vec4 p = centre + vec4(corner * radius * 1.5, radius, 0.0);
        f_viewPos = p.xyz;
        f_centre = centre.xyz;
        f_radius = radius;
        f_color = g_color[0];
        gl_Position = u_P * p;
        EmitVertex();
    }
    EndPrimitive();
}
