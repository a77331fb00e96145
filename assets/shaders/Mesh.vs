#version 450 compatibility
// Instanced mesh: per-instance model matrix and colour come from buffer textures on
// the units MeshBuffers binds them to (colours 14, matrices 15), above the units
// that materials give their textures.
in vec3 a_pos;
in vec3 a_normal;
in vec2 a_uv;
in vec2 a_uv2;
uniform mat4 u_VP;
layout(binding = 15) uniform samplerBuffer u_model_matrix_tbo;
layout(binding = 14) uniform samplerBuffer u_color_tbo;
out vec3 v_normal;
out vec2 v_uv;
out vec2 v_uv2;
out vec4 v_color;
void main()
{
    int base = gl_InstanceID * 4;
    mat4 model = mat4(texelFetch(u_model_matrix_tbo, base), texelFetch(u_model_matrix_tbo, base + 1),
                      texelFetch(u_model_matrix_tbo, base + 2), texelFetch(u_model_matrix_tbo, base + 3));
    v_color = texelFetch(u_color_tbo, gl_InstanceID);
    v_normal = mat3(model) * a_normal;
    v_uv = a_uv;
    v_uv2 = a_uv2;
    gl_Position = u_VP * model * vec4(a_pos, 1.0);
}
