#version 450 compatibility
in vec3 v_direction;
uniform samplerCube u_cubemap;
uniform float u_brightness;
out vec4 o_color;
void main()
{
    o_color = vec4(texture(u_cubemap, v_direction).rgb * u_brightness, 1.0);
}
