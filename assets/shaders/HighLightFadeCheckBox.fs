#version 450 compatibility
// The faded icon check box of an option that cannot be chosen now: the icon in grey
// at half strength, no highlight.
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 u_dimensionsInPixels;
out vec4 o_color;
void main()
{
    vec2 halfSize = max(u_dimensionsInPixels, vec2(1.0));
    vec2 fromEdge = (1.0 - abs(v_local)) * halfSize;
    float plate = clamp(min(fromEdge.x, fromEdge.y), 0.0, 1.0);
    vec4 icon = texture(u_texture, v_uv);
    float grey = dot(icon.rgb, vec3(0.299, 0.587, 0.114));
    vec3 colour = mix(vec3(0.1), vec3(grey), icon.a * 0.5);
    o_color = vec4(colour, plate * v_color.a * 0.5);
}
