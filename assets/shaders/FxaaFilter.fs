#version 450 compatibility
// Fast approximate anti-aliasing: blur along the local edge direction found from
// the luma of the four diagonal neighbours.
in vec2 v_uv;
uniform sampler2D u_filterTexture;
uniform vec3 u_inverseFilterTextureSize;
uniform float u_fxaaSpanMax;
uniform float u_fxaaReduceMin;
uniform float u_fxaaReduceMul;
out vec4 o_color;

float Luma(vec3 color)
{
    return dot(color, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec2 texel = u_inverseFilterTextureSize.xy;
    vec3 northWest = texture(u_filterTexture, v_uv + vec2(-1.0, -1.0) * texel).rgb;
    vec3 northEast = texture(u_filterTexture, v_uv + vec2(1.0, -1.0) * texel).rgb;
    vec3 southWest = texture(u_filterTexture, v_uv + vec2(-1.0, 1.0) * texel).rgb;
    vec3 southEast = texture(u_filterTexture, v_uv + vec2(1.0, 1.0) * texel).rgb;
    vec4 centre = texture(u_filterTexture, v_uv);

    float lumaNW = Luma(northWest);
    float lumaNE = Luma(northEast);
    float lumaSW = Luma(southWest);
    float lumaSE = Luma(southEast);
    float lumaM = Luma(centre.rgb);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    vec2 direction = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * u_fxaaReduceMul, u_fxaaReduceMin);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-u_fxaaSpanMax), vec2(u_fxaaSpanMax)) * texel;

    vec3 near = 0.5 * (texture(u_filterTexture, v_uv + direction * (1.0 / 3.0 - 0.5)).rgb +
                       texture(u_filterTexture, v_uv + direction * (2.0 / 3.0 - 0.5)).rgb);
    vec3 wide = near * 0.5 + 0.25 * (texture(u_filterTexture, v_uv + direction * -0.5).rgb +
                                     texture(u_filterTexture, v_uv + direction * 0.5).rgb);
    float lumaWide = Luma(wide);
    o_color = vec4((lumaWide < lumaMin || lumaWide > lumaMax) ? near : wide, centre.a);
}
