// The turning Earth: its relief mesh with coarser levels on the same vertices (the level drawn
// chosen by the disc's size on screen), the observatories' local axes and detector arms, and
// the sidereal angle it turns by. The geometry needs no GL; the layer table uploads it.
#pragma once

#include "SkyLayers.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

class EarthGlobe {
public:
    static constexpr GLfloat EARTH_RADIUS = 1.0f;
    // The highest relief above EARTH_RADIUS (a full relief byte).
    static constexpr GLfloat EARTH_RELIEF_HEIGHT = 0.04f;
    // The length of the observatories' local axes; the zenith axis reaches farthest from the Earth.
    static constexpr GLfloat GEODE_AXIS_LENGTH = 0.1f;
    // The Earth's turn in degrees per second of time, the rate of the sidereal angle below.
    static constexpr double EARTH_TURN_DEGREES_PER_SECOND = 360.0 * 1.002738 / 86400.0;
    // The Earth's mesh levels, made once: every step-th row and column of the full grid, chosen
    // by the disc's radius on screen: a level serves discs below its largest radius, in pixels,
    // where at most 0.5 % of the disc's pixels differ visibly from the full mesh (measured on the
    // Earth alone in test_EarthLevels.cpp: 0.47 % at 33 pixels for step 4, 0.59 % at the default
    // zoom's 60; 0.46 % at 138 pixels for step 2, 0.56 % at 172).
    static constexpr std::size_t EARTH_LEVELS = 3;
    static constexpr GLuint EARTH_LEVEL_STEPS[EARTH_LEVELS] = {1, 2, 4};
    static constexpr double EARTH_LEVEL_LARGEST_DISC[EARTH_LEVELS] = {1e9, 150.0, 45.0};
    // How far the picture may lag behind the Earth's turn, in pixels, before it is drawn again.
    static constexpr double EARTH_TURN_VISIBLE_PIXELS = 0.5;
    static constexpr GLuint GLOBE_LATITUDE_LAYERS = 145;
    static constexpr GLuint GLOBE_LONGITUDE_SLICES = 288;
    static constexpr GLfloat GLOBE_TEXTURE_OFFSET = 180.0f;
    static constexpr GLuint VERTICES_PER_TRIANGLE = 3;
    static constexpr GLuint OBSERVATORY_COUNT = 4;
    static constexpr GLuint GEODE_AXES_PER_OBSERVATORY = 3;
    static constexpr GLuint ARMS_PER_OBSERVATORY = 2;
    static constexpr GLuint VERTICES_PER_ARM = 2;

    // The layer table's geometry of the Earth (the store's relief and map) and of the observatories.
    static void globeMesh(SkyLayers::LayerMesh& mesh);
    static void observatoryMesh(SkyLayers::LayerMesh& mesh);
    // `bump` holds EARTHBUMP_WIDTH x EARTHBUMP_HEIGHT relief bytes, first row at the north pole.
    static void earthGeometry(const unsigned char* bump, std::vector<GLfloat>& vertices, std::vector<GLuint>& indices);
    // Appends the triangles of the level that takes every `step`-th row and column of the
    // Earth's grid; their number.
    static void earthLevelIndices(GLuint step, std::vector<GLuint>& indices);
    static GLsizei earthLevelIndexCount(GLuint step);
    static void observatoryVertices(std::vector<GLfloat>& vertices);
    // One observatory's three local axes (six coloured vertices) or its two arms (four), written
    // at `vertex_data + array_offset`.
    static void make_local_geode_axes(GLfloat latitude, GLfloat longitude, glm::vec3 color, GLfloat vertex_data[],
                                      GLuint array_offset);
    static void make_local_arms(GLfloat latitude, GLfloat longitude, GLfloat x_arm_azimuth, GLfloat y_arm_azimuth,
                                glm::vec3 color, GLfloat vertex_data[], GLuint array_offset);

    // Right ascension of Greenwich's zenith in degrees at `T` seconds since 1970 (not reduced).
    static double RAofZenithGreenwich(double T);
    // The same reduced to [0, 360) before it becomes a float, so that the float's steps stay far
    // below what a pixel shows (near 10,000 degrees they would be 0.001 degrees).
    static GLfloat earthTurnDegrees(double T);

    // The disc's radius in pixels under `perspective` seen from `distance`, in a window `height`
    // pixels high.
    static double discPixels(const glm::mat4& perspective, float distance, int height);
    // Seconds the Earth's turn takes to move its fastest point on screen by
    // EARTH_TURN_VISIBLE_PIXELS, seen the same way.
    static double turnVisibleSeconds(const glm::mat4& perspective, float distance, int height);
    // The mesh level for a disc of `discPixels`, or the fixed one.
    std::size_t level(double discPixels) const;
    // A fixed mesh level (for measurements); -1 chooses by the disc's size again.
    void setLevel(int level) { m_level_fixed = level; }
    // The index range of mesh level `level` in the Earth's drawing.
    static void levelRange(std::size_t level, GLsizei& first, GLsizei& count);
    // The time of the last frame that drew the Earth's turn.
    void setDrawnAt(double seconds) { m_drawn_at = seconds; }
    double drawnAt() const { return m_drawn_at; }

private:
    // The northward tangent at (latitude, longitude), of length `r`.
    static glm::vec3 localNorth(GLfloat latitude, GLfloat longitude, GLfloat r);

    // The fixed mesh level, or -1.
    int m_level_fixed = -1;
    double m_drawn_at = 0;
};
