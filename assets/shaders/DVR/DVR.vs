#version 450 compatibility
// The screen grid of the volume passes: the (possibly lens-distorted) position places
// the vertex in the volume target, the texture coordinate is the undistorted view
// direction in normalised device coordinates.
in vec2 a_pos;
in vec2 a_uv;
out vec2 v_uv;
void main()
{
    v_uv = a_uv;
    gl_Position = vec4(a_pos, 0.0, 1.0);
}
