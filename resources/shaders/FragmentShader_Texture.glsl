#version 330
// The texel of the texture on unit 0 at the interpolated coordinates (the Earth's map).
in vec2 TexCoord;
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
    out_color = textureGrad(color_map, TexCoord, vec2(dx.s * across, dx.t), vec2(dy.s * across, dy.t));
}
