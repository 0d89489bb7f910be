#version 330
// A round sky point with a rim one pixel soft, for a renderer without multisampling: the point
// is drawn POINT_SPAN pixels wide at the head-up scale 1 (Caelora::SMOOTH_POINT_SPAN times the
// scale, set as the GL's point size) and gives as much light as the 1.5-pixel square that
// multisampling smooths, grown with the scale.
in vec3 pass_color;
out vec4 out_color;
const float POINT_SPAN = 3.6;
// Half-covered at this share of POINT_SPAN from the centre.
const float POINT_RADIUS = 0.8;
void main()
{
    // The point's size in pixels, from how far its coordinate moves from one pixel to the next.
    float span = 1.0 / max(fwidth(gl_PointCoord.x), 1e-4);
    float distance = length(gl_PointCoord - vec2(0.5)) * span;
    float radius = POINT_RADIUS * span / POINT_SPAN;
    float coverage = clamp(radius + 0.5 - distance, 0.0, 1.0);
    if(coverage <= 0.0) discard;
    out_color = vec4(pass_color, coverage);
}
