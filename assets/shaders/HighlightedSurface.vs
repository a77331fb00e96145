#version 450 compatibility
// The glow over a highlighted controller, drawn in two passes. Mode 1 draws the
// surface itself in the glow colour; mode 0 then draws it pushed out along its
// normals and set slightly back in depth, so that it shows only as a rim around
// the silhouette and never over the surface.
in vec3 a_pos;
in vec3 a_normal;
uniform mat4 u_WVP;
uniform float u_mode;
const float kRimWidth = 0.002;
const float kRimDepthOffset = 0.001;
void main()
{
    float rim = 1.0 - u_mode;
    vec3 normal = length(a_normal) > 0.0 ? normalize(a_normal) : vec3(0.0);
    gl_Position = u_WVP * vec4(a_pos + normal * kRimWidth * rim, 1.0);
    gl_Position.z += kRimDepthOffset * rim * gl_Position.w;
}
