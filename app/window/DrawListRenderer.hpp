#pragma once
#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

struct ImDrawData;
struct ImFontAtlas;
class OutlineAtlas;

// Draws Dear ImGui's draw data into the bound framebuffer (in place of ImGui's own OpenGL backend,
// whose every pixel samples the font texture). Triangles filled with a plain colour, which are most
// of the HUD's pixels, are drawn by a program that reads no texture; glyphs by one that reads the
// font's coverage from a one-channel atlas; the outlines of light texts by one that reads their
// composed coverage from another (OutlineAtlas). The picture is the same as ImGui's backend gives:
// ImGui fills plain shapes from a white texel of the atlas, and its glyphs are white. Needs a
// current OpenGL 3.3 context.
class DrawListRenderer {
public:
    DrawListRenderer() = default;
    ~DrawListRenderer();
    DrawListRenderer(const DrawListRenderer&) = delete;
    DrawListRenderer& operator=(const DrawListRenderer&) = delete;

    // Builds the atlas's fonts, puts it into a texture and lets the atlas free its pixels; puts the
    // outlines baked from it into another and tells them its name.
    bool init(ImFontAtlas& fonts, OutlineAtlas& outline, std::string& error);
    void draw(const ImDrawData& data, glm::ivec2 framebuffer);

private:
    struct Program { GLuint id = 0; GLint projection = -1; };
    void use(const Program& p, const float* projection);

    Program plain_, glyphs_, outline_;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0, atlas_ = 0, outlineAtlas_ = 0;
    glm::vec2 whiteUv_{0};
};
