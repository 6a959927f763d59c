#include "app/window/DrawListRenderer.hpp"

#include <cstddef>
#include <cstdint>

#include <imgui.h>

#include "app/window/GlProgram.hpp"

namespace {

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

// A triangle that ImGui fills with a plain colour reads the atlas's white texel at all three corners.
bool plain(const ImDrawVert* v, const ImDrawIdx* idx, ImVec2 white) {
    for (int k = 0; k < 3; ++k) {
        const ImVec2 uv = v[idx[k]].uv;
        if (uv.x != white.x || uv.y != white.y) return false;
    }
    return true;
}

} // namespace

DrawListRenderer::~DrawListRenderer() {
    glDeleteProgram(plain_.id);
    glDeleteProgram(glyphs_.id);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &atlas_);
}

bool DrawListRenderer::init(ImFontAtlas& fonts, std::string& error) {
    plain_.id = linkProgram(kVertex, kPlainFragment, error);
    glyphs_.id = linkProgram(kVertex, kGlyphFragment, error);
    if (!plain_.id || !glyphs_.id) return false;
    plain_.projection = glGetUniformLocation(plain_.id, "uProjection");
    glyphs_.projection = glGetUniformLocation(glyphs_.id, "uProjection");
    glUseProgram(glyphs_.id);
    glUniform1i(glGetUniformLocation(glyphs_.id, "uAtlas"), 0);
    glUseProgram(0);

    // The glyphs are white: their coverage is all the atlas holds, a quarter of ImGui's RGBA copy.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts.GetTexDataAsAlpha8(&pixels, &width, &height);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlas_)));
    whiteUv_ = {fonts.TexUvWhitePixel.x, fonts.TexUvWhitePixel.y};
    fonts.ClearTexData();   // the texture has them now

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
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
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);

    // ImGui's pixels, y down from DisplayPos, onto the framebuffer.
    const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
    const float projection[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    use(plain_, projection);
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
            glScissor(int(lo.x), int(float(framebuffer.y) - hi.y), int(hi.x - lo.x), int(hi.y - lo.y));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
            // Runs of plain and of textured triangles, in their order: blending needs it kept.
            const ImDrawVert* verts = list.VtxBuffer.Data + cmd.VtxOffset;
            const ImDrawIdx* first = list.IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawIdx* end = first + cmd.ElemCount;
            for (const ImDrawIdx* run = first; run < end;) {
                const bool isPlain = plain(verts, run, white);
                const ImDrawIdx* next = run + 3;
                while (next < end && plain(verts, next, white) == isPlain) next += 3;
                const Program* want = isPlain ? &plain_ : &glyphs_;
                if (want != current) glUseProgram((current = want)->id);
                glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(next - run), indexType,
                                         reinterpret_cast<void*>((run - list.IdxBuffer.Data) * std::ptrdiff_t(sizeof(ImDrawIdx))),
                                         GLint(cmd.VtxOffset));
                run = next;
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}
