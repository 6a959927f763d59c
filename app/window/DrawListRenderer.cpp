/*
 * Draws ImGui's draw data through OpenGL with one program each for plain colour, glyphs and
 * outlines. init() must succeed before draw(): it links the programs, uploads two single-channel
 * coverage textures and gives their names to the atlases as ImGui texture ids. draw() uploads one
 * list at a time and picks the program by a command's texture id, then, outside the outline atlas,
 * by the corners of each triangle. Every step, destruction included, needs the GL context current.
 */
#include "app/window/DrawListRenderer.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <imgui.h>

#include "app/window/GlProgram.hpp"
#include "app/window/OutlineAtlas.hpp"

namespace {

// The plain and glyph programs share this stage. Its attribute locations 0, 1 and 2 must agree
// with the vertex layout set in init().
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

const char* kPlainFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kGlyphFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// An outline's glyphs: their texture holds the coverage `o` of several copies composed at one
// opacity (OutlineAtlas); drawn at another, each copy's, the share left uncovered is raised to the
// power that turns one opacity's into the other's.
const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
uniform float uLogClear;   // log of the share a copy leaves uncovered at the opacity composed
out vec2 vUv;
out vec4 vColor;
out float vPower;
void main() {
    vUv = aUv;
    vColor = aColor;
    vPower = log(1.0 - min(aColor.a, 0.999)) / uLogClear;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// If the copies were composed at 0.5 and are drawn at 0.75, vPower is log(0.25) / log(0.5) = 2, so
// an uncovered share of 0.5 becomes 0.25. The floor matters where the stored coverage rounds to 1:
// an uncovered share of 0 would stay opaque at any positive power, however faint the outline
// should be.
const char* kOutlineFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vPower;
uniform sampler2D uAtlas;
uniform float uLeastClear;   // what all the copies together leave uncovered
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, 1.0 - pow(max(1.0 - texture(uAtlas, vUv).r, uLeastClear), vPower)); }
)";

// A triangle that ImGui fills with a plain colour reads the atlas's white texel at all three corners.
bool plain(const ImDrawVert* v, const ImDrawIdx* idx, ImVec2 white) {
    // Exact comparison works because ImGui copies the white texel's coordinates into these
    // vertices unchanged.
    for (int k = 0; k < 3; ++k) {
        const ImVec2 uv = v[idx[k]].uv;
        if (uv.x != white.x || uv.y != white.y) return false;
    }
    return true;
}

} // namespace

// GL ignores deletion of the name 0, so programs that failed to link need no special case.
DrawListRenderer::~DrawListRenderer() {
    glDeleteProgram(plain_.id);
    glDeleteProgram(glyphs_.id);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(outline_.id);
    glDeleteTextures(1, &atlas_);
    glDeleteTextures(1, &outlineAtlas_);
}

namespace {

GLuint coverageTexture(const unsigned char* pixels, int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // There are no mipmaps, and the default minifying filter would expect them and leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed. With the default alignment of 4, a width of 510 would be read as
    // rows of 512 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

} // namespace

bool DrawListRenderer::init(ImFontAtlas& fonts, OutlineAtlas& outline, std::string& error) {
    plain_.id = linkProgram(kVertex, kPlainFragment, error);
    glyphs_.id = linkProgram(kVertex, kGlyphFragment, error);
    outline_.id = linkProgram(kOutlineVertex, kOutlineFragment, error);
    // All three links are tried before this test; the destructor deletes those that succeeded.
    if (!plain_.id || !glyphs_.id || !outline_.id) return false;
    for (Program* p : {&plain_, &glyphs_, &outline_}) p->projection = glGetUniformLocation(p->id, "uProjection");
    for (const Program* p : {&glyphs_, &outline_}) {
        glUseProgram(p->id);
        glUniform1i(glGetUniformLocation(p->id, "uAtlas"), 0);
    }
    // The loop above ends with outline_ in use, and glUniform writes to the program in use, so
    // changing the loop's order would send these two values elsewhere.
    glUniform1f(glGetUniformLocation(outline_.id, "uLogClear"), std::log(1 - OutlineAtlas::kOpacity));
    glUniform1f(glGetUniformLocation(outline_.id, "uLeastClear"), std::pow(1 - OutlineAtlas::kOpacity, float(OutlineAtlas::kCopies)));
    glUseProgram(0);
    outlineAtlas_ = coverageTexture(outline.pixels().data(), outline.width(), outline.height());
    outline.setTexture(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(outlineAtlas_)));
    // The pixels may go only after the upload above has read them.
    outline.clearPixels();

    // The glyphs are white: their coverage is all the atlas holds, a quarter of ImGui's RGBA copy.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // This builds the atlas if needed, so fonts must be added before init(). The white texel's
    // position is valid only afterwards, and the pixels belong to the atlas until ClearTexData
    // frees them.
    fonts.GetTexDataAsAlpha8(&pixels, &width, &height);
    atlas_ = coverageTexture(pixels, width, height);
    fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlas_)));
    whiteUv_ = {fonts.TexUvWhitePixel.x, fonts.TexUvWhitePixel.y};
    fonts.ClearTexData();   // the texture has them now

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    // The vertex array remembers the index buffer and each attribute's source buffer, but not the
    // GL_ARRAY_BUFFER binding itself, which is why draw() binds that again before uploading.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return true;
}

void DrawListRenderer::use(const Program& p, const float* projection) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection);
}

void DrawListRenderer::draw(const ImDrawData& data, glm::ivec2 framebuffer) {
    if (data.CmdListsCount == 0 || framebuffer.x <= 0 || framebuffer.y <= 0) return;
    glViewport(0, 0, framebuffer.x, framebuffer.y);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage accumulates: 0.5 over 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);

    // ImGui's pixels, y down from DisplayPos, onto the framebuffer.
    const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
    // Column-major. With an 800 by 600 display at the origin, x 0 and 800 map to -1 and 1, y 0 and
    // 600 to 1 and -1.
    const float projection[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    use(plain_, projection);
    use(outline_, projection);
    // Glyphs come last so that the program in use matches the initial value of current; otherwise
    // the first switch could be skipped wrongly.
    use(glyphs_, projection);
    const Program* current = &glyphs_;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const ImVec2 white(whiteUv_.x, whiteUv_.y);

    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)), list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)), list.IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;   // the HUD registers none
            const ImVec2 lo((cmd.ClipRect.x - l) * data.FramebufferScale.x, (cmd.ClipRect.y - t) * data.FramebufferScale.y);
            const ImVec2 hi((cmd.ClipRect.z - l) * data.FramebufferScale.x, (cmd.ClipRect.w - t) * data.FramebufferScale.y);
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            // GL counts scissor rows from the bottom: in a framebuffer 600 high, a clip from y 100
            // to 200 starts at 400 and is 100 high.
            glScissor(int(lo.x), int(float(framebuffer.y) - hi.y), int(hi.x - lo.x), int(hi.y - lo.y));
            const GLuint texture = GLuint(reinterpret_cast<std::intptr_t>(cmd.GetTexID()));
            glBindTexture(GL_TEXTURE_2D, texture);
            // Outline coordinates refer to another atlas, so the white-texel test below would mean
            // nothing for them.
            if (texture == outlineAtlas_) {   // outlines only
                if (current != &outline_) glUseProgram((current = &outline_)->id);
                glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount), indexType,
                                         reinterpret_cast<void*>(std::ptrdiff_t(cmd.IdxOffset) * std::ptrdiff_t(sizeof(ImDrawIdx))),
                                         GLint(cmd.VtxOffset));
                continue;
            }
            // Runs of plain and of textured triangles, in their order: blending needs it kept.
            const ImDrawVert* verts = list.VtxBuffer.Data + cmd.VtxOffset;
            const ImDrawIdx* first = list.IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawIdx* end = first + cmd.ElemCount;
            for (const ImDrawIdx* run = first; run < end;) {
                const bool isPlain = plain(verts, run, white);
                // A run grows while the kind stays the same: two plain triangles and then a
                // glyph's give draws of 6 and 3 indices.
                const ImDrawIdx* next = run + 3;
                while (next < end && plain(verts, next, white) == isPlain) next += 3;
                const Program* want = isPlain ? &plain_ : &glyphs_;
                if (want != current) glUseProgram((current = want)->id);
                // The byte offset counts from the start of the list's index buffer, while the
                // indices count from VtxOffset, hence the base vertex.
                glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(next - run), indexType,
                                         reinterpret_cast<void*>((run - list.IdxBuffer.Data) * std::ptrdiff_t(sizeof(ImDrawIdx))),
                                         GLint(cmd.VtxOffset));
                run = next;
            }
        }
    }
    // Culling, depth and stencil tests stay off, so later drawing that needs them must enable them
    // again.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}
