#version 330
// Observatory axes and arms: the colour comes with each vertex.
in vec3 position;
in vec3 color;
uniform mat4 CameraMatrix;
uniform float point_size;
out vec3 pass_color;
void main()
{
    gl_Position = CameraMatrix * vec4(position, 1.0);
    gl_PointSize = point_size;
    pass_color = color;
}
