#version 450 compatibility
// A view's GUI picture (colours multiplied by their alpha), tinted by the menu
// brightness and faded by the colour, which comes multiplied by its alpha too.
uniform sampler2D u_texture;
uniform vec4 u_color;
in vec2 f_uv;
out vec4 o_color;
void main()
{
    o_color = texture(u_texture, f_uv) * u_color;
    // Where the picture is clear the panel hides nothing: no depth is written there,
    // so a volume behind it is still drawn (a menu that gives way to a slider's drag).
    if (o_color.a <= 0.0)
        discard;
}
