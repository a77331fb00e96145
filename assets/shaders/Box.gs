#version 450 compatibility
// The unit cube from -0.5 to 0.5, placed by the box's matrix, one lit face at a time.
layout(points) in;
layout(triangle_strip, max_vertices = 24) out;
uniform mat4 u_W;
uniform mat4 u_WV;
uniform mat4 u_P;
in mat4 g_placement[];
in vec4 g_color[];
out vec3 f_normal;
out vec4 f_color;
void main()
{
    const vec3 normals[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1),
                                    vec3(0, 0, -1));
    mat4 toView = u_WV * g_placement[0];
    mat3 normalMatrix = transpose(inverse(mat3(toView)));
    for (int f = 0; f < 6; ++f)
    {
        vec3 n = normals[f];
        vec3 u = abs(n.x) > 0.5 ? vec3(0, 1, 0) : vec3(1, 0, 0);
        vec3 v = cross(n, u);
        vec3 viewNormal = normalize(normalMatrix * n);
        for (int i = 0; i < 4; ++i)
        {
            vec2 c = vec2((i & 1) == 0 ? -0.5 : 0.5, (i & 2) == 0 ? -0.5 : 0.5);
            vec3 corner = 0.5 * n + c.x * u + c.y * v;
            f_normal = viewNormal;
            f_color = g_color[0];
            gl_Position = u_P * toView * vec4(corner, 1.0);
            EmitVertex();
        }
        EndPrimitive();
    }
}
