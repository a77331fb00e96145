#version 450 compatibility
// A textured sprite on a 2-D target: the unit quad (0, 0) to (1, 1) placed in the
// target's device coordinates by its 3 x 3 sprite transform, then by the model matrix.
in vec3 a_pos;
in vec2 a_uv;
uniform mat3 u_local2dTransform;
uniform mat4 u_W;
uniform int u_flipVertical;
out vec2 v_uv;
void main()
{
    vec3 p = u_local2dTransform * vec3(a_pos.xy, 1.0);
    v_uv = u_flipVertical != 0 ? vec2(a_uv.x, 1.0 - a_uv.y) : a_uv;
    gl_Position = u_W * vec4(p.xy, 0.0, 1.0);
}
