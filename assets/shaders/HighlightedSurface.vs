#version 450 compatibility
// The glow over a highlighted surface, drawn in two passes. Mode 1 draws the
// surface itself in the glow colour; mode 0 then draws it pushed out along its
// normals and set slightly back in depth, so that it shows only as a rim around
// the silhouette and never over the surface. With u_instanced above 1 the model
// matrix of each instance comes from the mesh's matrix buffer (the room's chairs);
// otherwise u_WVP places the one surface (a controller).
in vec3 a_pos;
in vec3 a_normal;
uniform mat4 u_WVP;
uniform mat4 u_VP;
uniform float u_mode;
uniform float u_instanced;
layout(binding = 15) uniform samplerBuffer u_model_matrix_tbo;
const float kRimWidth = 0.01;
const float kRimDepthOffset = 0.001;
void main()
{
    float rim = 1.0 - u_mode;
    vec3 normal = length(a_normal) > 0.0 ? normalize(a_normal) : vec3(0.0);
    vec4 position = vec4(a_pos + normal * kRimWidth * rim, 1.0);
    if (u_instanced > 1.5)
    {
        int base = gl_InstanceID * 4;
        mat4 model = mat4(texelFetch(u_model_matrix_tbo, base), texelFetch(u_model_matrix_tbo, base + 1),
                          texelFetch(u_model_matrix_tbo, base + 2), texelFetch(u_model_matrix_tbo, base + 3));
        gl_Position = u_VP * model * position;
    }
    else
    {
        gl_Position = u_WVP * position;
    }
    gl_Position.z += kRimDepthOffset * rim * gl_Position.w;
}
