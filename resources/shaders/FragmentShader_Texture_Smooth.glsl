#version 330
// The Earth's texel, faded over the last pixel inside the rim, where the sight line grazes the
// globe: the edge multisampling would have smoothed (VertexShader_Texture_Smooth).
in vec2 TexCoord;
in vec3 globe_point;
flat in vec3 projection_centre;
uniform sampler2D color_map;
out vec4 out_color;
void main()
{
    // Towards a pole a texel of the map spans ever less ground across than along (the cosine of
    // the latitude; t = 1 at the north pole), and the change of s alone would choose a level of the
    // map so coarse that it averages whole latitudes: a blot of other colours at the pole, streaks
    // around it. Beyond 70 degrees of latitude (cosine 0.342) the change of s is scaled down, so
    // that it overstates the ground under the pixel no more than at 70 degrees; nearer the equator
    // nothing changes.
    float across = min(1.0, sin(3.14159265 * TexCoord.t) / 0.342);
    vec2 dx = dFdx(TexCoord);
    vec2 dy = dFdy(TexCoord);
    vec4 texel = textureGrad(color_map, TexCoord, vec2(dx.s * across, dx.t), vec2(dy.s * across, dy.t));
    // 1 facing the viewer, 0 on the rim; its change over one pixel sets the fade.
    float facing = dot(normalize(globe_point), normalize(projection_centre - globe_point));
    float coverage = clamp(facing / max(fwidth(facing), 1e-6), 0.0, 1.0);
    // The far side (drawn only with culling off) leaves neither colour nor depth behind the rim.
    if(!gl_FrontFacing || coverage <= 0.0) discard;
    out_color = vec4(texel.rgb, coverage);
}
