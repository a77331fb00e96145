#version 450 compatibility
// The composite grid: each vertex goes to its undistorted place on screen and reads
// the volume target where the volume pass stored that ray (the distorted position).
in vec2 a_pos;
in vec2 a_uv;
out vec2 v_source;
void main()
{
    v_source = a_pos * 0.5 + 0.5;
    gl_Position = vec4(a_uv, 0.0, 1.0);
}
