#version 450 compatibility
// A small screen on a controller: the one surface placed by u_WVP, with the
// screen's picture laid over its texture coordinates.
in vec3 a_pos;
in vec2 a_uv;
uniform mat4 u_WVP;
out vec2 v_uv;
void main()
{
    v_uv = a_uv;
    gl_Position = u_WVP * vec4(a_pos, 1.0);
}
