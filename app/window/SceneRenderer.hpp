#pragma once
#include <array>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "app/window/ParticleModel.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace eng { class World; class GameObject; }

// Draws the 3D scene of a world into the bound framebuffer: the sky, every drawable mesh renderer and
// figure (lit, fogged, with their patterns), blob shadows, line renderers, particles and the
// full-screen flash. Renderers hidden as ghosts are drawn last, see-through at their ghost opacity,
// each showing only its nearest surface, boxes with their edges drawn, so that a wall reads as one. Reads the scene; changes nothing in it. Needs a current
// OpenGL 3.3 context.
class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(std::string& error);
    void draw(const eng::World& world, glm::ivec2 viewport);

    struct Stats { int meshes = 0, culled = 0, figures = 0, lines = 0, particles = 0, ghosts = 0, skies = 0; };
    const Stats& stats() const { return stats_; }

private:
    struct Mesh { GLuint vao = 0, vbo = 0; GLsizei count = 0; };
    struct LitProgram {
        GLuint id = 0;
        GLint model, viewProj, normalMat, color, size, sunDir, sunColor, ambient, camPos, fogColor, fog, emissive;
    };
    struct ColorVertex { glm::vec3 position; glm::vec4 color; };
    struct Draw {
        eng::MeshShape shape;
        glm::mat4 model;   // with the size applied
        eng::Color color;
        int pattern;
        glm::vec3 size;
        float depth;       // of the far side of its bounding sphere, in front of the camera
        float opacity;     // 1, or a ghost's
        bool emissive;     // unlit: its own colour
    };

    void collect(const eng::GameObject& o, const glm::mat4& parent);
    void collectRenderer(const eng::Component& c, const glm::mat4& model, float opacity);
    void drawMesh(   // queues a shape; draw() sorts and draws the queues
        eng::MeshShape shape, const glm::mat4& model, const eng::Color& color, int pattern, glm::vec3 size,
        float opacity, bool emissive = false);
    void drawLit(const Draw& d);
    void drawGhosts();
    void addGhostEdges(const Draw& d);   // a box's twelve edges, drawn over its see-through faces
    void addShadow(glm::vec3 ground, glm::vec3 axisX, glm::vec3 axisZ, float opacity);   // an ellipse on the ground
    void addLine(const std::vector<glm::vec3>& points, float width, const eng::Color& color);
    void addSprite(const ParticleSprite& p);
    void drawColored(std::vector<ColorVertex>& verts, bool additive, bool depthWrite);

    std::array<LitProgram, 7> lit_{};   // by pattern number
    int program_ = -1;                   // the pattern of the lit program in use, -1 after another
    GLuint colorProgram_ = 0;
    GLint colorViewProj_ = -1, colorCamPos_ = -1, colorFogColor_ = -1, colorFog_ = -1;
    GLuint skyProgram_ = 0;
    GLint skyInvViewProj_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1;
    GLuint emptyVao_ = 0;
    std::array<Mesh, 5> meshes_{};
    GLuint dynVao_ = 0, dynVbo_ = 0;
    std::size_t dynCapacity_ = 0;

    // Per frame.
    glm::mat4 view_{1}, viewProj_{1};
    bool viewMirrors_ = false, frontFaceCw_ = false;
    glm::vec3 camPos_{0}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
    std::array<glm::vec4, 6> frustum_{};
    std::vector<Draw> draws_, ghosts_;
    std::vector<ColorVertex> shadows_, lines_, glows_, pieces_, ghostEdges_;
    std::vector<ParticleSprite> sprites_;
    float flash_ = 0;
    eng::Color flashColor_;
    float time_ = 0;
    Stats stats_;
};

// Whether a view (its projection times its view matrix) sees any of the sky above its ground colour:
// the horizon, or the fade below it. A view that does not is drawn over a clear of the ground colour.
bool skyFadesInView(const glm::mat4& viewProj);

// The pattern number the shaders know for a texture name: 0 for none or an unknown name.
int patternOf(const std::string& texture);
