// A screen-space textured parallelogram for head-up elements, drawn through its own render task
// under the camera matrix it is given (the scene's orthographic one).
#pragma once

#include "Configurable.h"
#include "RenderTask.h"

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <memory>
#include <string>

class TexturedHUDParallelogram : public Configurable {
public:
    static const GLuint VERTEX_COUNT;

    // Texture coordinate (0, 0) lies at `position`; s runs along `width_offset`, t along
    // `height_offset`. Neither the pixel data nor the camera matrix is copied: both must outlive
    // the quad (the matrix is read at every draw). No GL call.
    TexturedHUDParallelogram(glm::vec2 position, glm::vec2 width_offset, glm::vec2 height_offset,
                             RenderTask::texture_buffer_group texture, const glm::mat4* camera);
    virtual ~TexturedHUDParallelogram();

    // Builds and acquires the render task; needs the GL context.
    bool configure() override;
    // Draws the quad, configuring it at the first call.
    void utilise();
    // Moves the quad; no GL call.
    void moveTo(glm::vec2 position);
    // Moves and resizes the quad; no GL call (its uniforms read the new corners at the next draw).
    void reshape(glm::vec2 position, glm::vec2 width_offset, glm::vec2 height_offset);
    // Uploads the texture again from the same pixels, which the owner changed in place; nothing
    // before the first draw (that uploads them anyway).
    void reloadTexture();
    // Takes other pixels of another size (the same format) for the texture: uploaded into the
    // same texture at once when the quad is configured, else at its first draw. No new render task.
    void replaceTexture(const RenderTask::texture_buffer_group& texture);

    glm::vec2 position() const;
    glm::vec2 heightOffset() const;
    glm::vec2 widthOffset() const;

    TexturedHUDParallelogram(const TexturedHUDParallelogram&) = delete;
    TexturedHUDParallelogram& operator=(const TexturedHUDParallelogram&) = delete;

private:
    static const std::string m_vertex_shader_2D;
    static const std::string m_fragment_shader;

    glm::vec2 m_position;
    glm::vec2 m_height_offset;
    glm::vec2 m_width_offset;
    RenderTask::texture_buffer_group m_t_group;
    const glm::mat4* m_camera;
    std::unique_ptr<RenderTask> m_render_task;
};
