#version 330
// A round sky point with a rim one pixel soft, for a renderer without multisampling: the point
// is drawn POINT_SPAN pixels wide (Caelora::SMOOTH_POINT_SPAN, set as the GL's point size) and
// gives as much light as the 1.5-pixel square that multisampling smooths.
in vec3 pass_color;
out vec4 out_color;
const float POINT_SPAN = 3.6;
// Half-covered at this distance from the centre, in pixels.
const float POINT_RADIUS = 0.8;
void main()
{
    float distance = length(gl_PointCoord - vec2(0.5)) * POINT_SPAN;
    float coverage = clamp(POINT_RADIUS + 0.5 - distance, 0.0, 1.0);
    if(coverage <= 0.0) discard;
    out_color = vec4(pass_color, coverage);
}
