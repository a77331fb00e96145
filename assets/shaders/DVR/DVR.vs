#version 450 compatibility
// The volume box: ray-casting fragment shaders get the box position of each fragment.
in vec3 a_pos;
uniform mat4 u_WVP;
out vec3 v_position;
void main()
{
    v_position = a_pos;
    gl_Position = u_WVP * vec4(a_pos, 1.0);
}
