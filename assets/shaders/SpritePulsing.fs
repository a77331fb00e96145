#version 450 compatibility
// A sprite in the proxy's colour whose opacity swings once a second between 20 and
// 100 percent of the colour's own, with the element's running time.
in vec4 v_color;
uniform float u_time;
out vec4 o_color;
void main()
{
    float pulse = 0.6 + 0.4 * cos(6.28318531 * u_time);
    o_color = vec4(v_color.rgb, v_color.a * pulse);
}
