#version 450 compatibility
// Composites the volume target (premultiplied colour) onto the scene.
uniform sampler2D u_texture;
uniform float u_distortion;
in vec2 v_source;
out vec4 o_color;
void main()
{
    o_color = texture(u_texture, v_source);
}
