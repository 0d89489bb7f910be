// The scene's spherical coordinates: a right ascension and a declination in degrees at a radius,
// as the sky layers, the Earth and the search marker place them. No GL call.
#pragma once

#include <GL/glew.h>
#include <glm/vec3.hpp>

class SkySphere {
public:
    // The angle factor of the scene's coordinate mapping (not a longer value of 2 pi).
    static constexpr double TWO_PI = 6.2831853;
    static constexpr GLfloat SPHERE_RADIUS = 5.0f;

    // Scene coordinates of (right ascension, declination) in degrees at that radius.
    static glm::vec3 sphVertex3D(GLfloat RAdeg, GLfloat DEdeg, GLfloat radius);
};
