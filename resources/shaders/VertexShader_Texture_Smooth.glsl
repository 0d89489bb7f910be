#version 330
// The Earth where there is no multisampling: as VertexShader_Texture, and hands on the point on
// the globe and the centre of projection in the globe's coordinates, for the rim's smoothing.
in vec3 position;
in vec2 aTexCoord;
uniform mat4 CameraMatrix;
uniform float point_size;
out vec2 TexCoord;
out vec3 globe_point;
flat out vec3 projection_centre;
void main()
{
    gl_Position = CameraMatrix * vec4(position, 1.0);
    gl_PointSize = point_size;
    TexCoord = aTexCoord;
    globe_point = position;
    // Every sight line leaves from the point whose clip coordinates are (0, 0, z, 0).
    vec4 centre = inverse(CameraMatrix) * vec4(0.0, 0.0, 1.0, 0.0);
    projection_centre = centre.xyz / centre.w;
}
