#version 450 compatibility
// Full-screen pass: the quad's corners are already in clip space.
in vec2 a_pos;
in vec2 a_uv;
out vec2 v_uv;
void main()
{
    // The quad's texture rows run top down; the copied image's rows run bottom up.
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    gl_Position = vec4(a_pos, 0.0, 1.0);
}
