#version 450 compatibility
// The tablet's whiteboard: each invocation owns one pixel of the image and paints it
// with the colour when it lies within the radius of the segment from point 1 to
// point 2, or empties it when u_clear is 1. The work per pixel is the same whatever
// the segment.

layout(local_size_x = 4, local_size_y = 4, local_size_z = 1) in;

layout(rgba8ui, binding = 0) uniform uimage2D u_image;

uniform ivec2 u_lineSegmentPoint1;
uniform ivec2 u_lineSegmentPoint2;
uniform float u_radius;
uniform ivec4 u_color;
uniform int u_clear;

void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(u_image);
    if (p.x >= size.x || p.y >= size.y)
        return;
    if (u_clear == 1)
    {
        imageStore(u_image, p, uvec4(0u));
        return;
    }
    vec2 a = vec2(u_lineSegmentPoint1);
    vec2 b = vec2(u_lineSegmentPoint2);
    vec2 q = vec2(p);
    vec2 ab = b - a;
    float length2 = dot(ab, ab);
    float t = length2 > 0.0 ? clamp(dot(q - a, ab) / length2, 0.0, 1.0) : 0.0;
    float d = distance(q, a + t * ab);
    if (d <= u_radius)
        imageStore(u_image, p, uvec4(clamp(u_color, ivec4(0), ivec4(255))));
}
