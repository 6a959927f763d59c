/*
 * Draws one frame of a world with OpenGL, from an object tree to pixels. After init has built the
 * programs and meshes, draw takes the camera and settings, then walks the tree with collect, which
 * draws nothing itself but fills per-frame lists of shapes, shadows, lines and sprites. The lists
 * are then drawn in a fixed order: opaque shapes, sky, blended coloured triangles, ghosts and last
 * the screen flash. The order matters, because blended passes need the opaque depth and colour
 * beneath them. program_ and frontFaceCw_ mirror GL state between drawLit calls, so code that
 * changes that state elsewhere must reset them. A current GL context is needed throughout, the
 * destructor included.
 */
#include "app/window/SceneRenderer.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/window/FigureModel.hpp"
#include "app/window/GlProgram.hpp"
#include "app/window/Meshes.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Figure.hpp"
#include "engine/render/FullScreenFlash.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/World.hpp"

namespace {

// The lit shapes are flat-shaded: a face's normal is the same at its three corners, so its light is
// worked out per corner, exactly. The fragment shader is built once per pattern (PATTERN 0 to 6),
// so that a pixel runs only the code of its own pattern.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uSize;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uEmissive;   // 1: the shape's own colour, unlit
out vec3 vWorld;
out vec3 vLight;
out vec3 vLocal;
out vec3 vLocalNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vec3 n = normalize(uNormalMat * aNormal);
    float sun = max(dot(n, -uSunDir), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vLight = mix(uAmbient * (0.65 + 0.55 * sky) + uSunColor * sun * 0.8, vec3(1.0), uEmissive);
    vLocal = aPos * uSize;
    vLocalNormal = aNormal;
    gl_Position = uViewProj * w;
}
)";

// No version line here: init puts one in front with the PATTERN define, since GLSL wants the
// version first. For the side patterns, `face` is the position along the wall and the height above
// the shape's base: a normal along x selects local z, and one along z selects local x. Bricks are
// 1/3 unit wide and 1/6 high, each second row shifted by half a brick. The window hash also takes
// uSize, so that shapes of different sizes light different panes.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vLight;
in vec3 vLocal;
in vec3 vLocalNormal;
uniform vec4 uColor;
uniform vec3 uSize;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;   // start, 1 / (end - start); 0 when there is no fog
out vec4 fragColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

vec3 paint(vec3 base) {
#if PATTERN == 1          // checker, 2 units a square on the ground
    float c = mod(floor(vWorld.x * 0.5) + floor(vWorld.z * 0.5), 2.0);
    return base * (0.86 + 0.14 * c);
#elif PATTERN == 2        // stripes across local x, one unit apart
    return base * (0.85 + 0.15 * step(0.5, fract(vLocal.x)));
#elif PATTERN == 3 || PATTERN == 4
    if (abs(vLocalNormal.y) >= 0.5) return base;   // patterns of the sides only
    vec2 face = vec2(dot(vLocal.xz, abs(vLocalNormal.zx)), vLocal.y + uSize.y * 0.5);
#if PATTERN == 3          // bricks
    vec2 uv = face * vec2(3.0, 6.0);
    if (mod(floor(uv.y), 2.0) > 0.5) uv.x += 0.5;
    vec2 f = fract(uv);
    float mortar = max(step(f.x, 0.05), step(f.y, 0.1));
    return mix(base, vec3(0.82, 0.8, 0.76), mortar * 0.7);
#else                     // windows: a grid of panes on every storey of 3 units
    vec2 f = fract(vec2(face.x / 2.0 + 0.5, face.y / 3.0));
    float pane = step(0.22, f.x) * step(f.x, 0.78) * step(0.3, f.y) * step(f.y, 0.82);
    float lit = step(0.8, hash(floor(vec2(face.x / 2.0 + 0.5, face.y / 3.0)) + uSize.xz));
    vec3 glass = mix(vec3(0.2, 0.3, 0.45), vec3(0.95, 0.85, 0.55), lit);
    return mix(base, glass, pane * step(2.0, face.y));
#endif
#elif PATTERN == 5        // road: asphalt, a dashed centre line along local z, kerb lines
    float dash = step(abs(vLocal.x), 0.12) * step(0.5, fract(vLocal.z / 3.0));
    float kerb = step(uSize.x * 0.5 - 0.25, abs(vLocal.x)) * step(abs(vLocal.x), uSize.x * 0.5 - 0.1);
    return mix(base, vec3(0.95, 0.92, 0.75), max(dash, kerb));
#elif PATTERN == 6        // grass: patches of lighter and darker green
    float n = hash(floor(vWorld.xz * 0.5));
    return base * (0.95 + 0.08 * n);
#else
    return base;
#endif
}

void main() {
    vec3 c = paint(uColor.rgb) * vLight;
    float fog = clamp((length(vWorld - uCamPos) - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog), uColor.a);
}
)";

// Positions arrive in world space, so there is no model matrix. The screen flash passes an
// identity uViewProj and gives its corners directly in clip space.
const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Fog takes away alpha as well as mixing the colour, so shadows and glows dissolve in the distance
// instead of becoming fog-coloured patches. With fog from 50 to 100, a fragment at 75 is half fog
// colour and keeps half its alpha. uFog here is start, end and an on switch, unlike the two-part
// ramp of the lit shader.
const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
    float d = length(vWorld - uCamPos);
    float fog = uFog.z > 0.5 ? clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) : 0.0;
    fragColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a * (1.0 - fog));
}
)";

// One triangle made from the vertex number alone, with corners (-1,-1), (3,-1) and (-1,3), covers
// the whole screen. With z equal to w it lands at depth 1, the cleared value, so it passes
// GL_LEQUAL only where no shape was drawn.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The pixel is unprojected at the near and the far plane, and the difference is the direction
// looked in, which holds for perspective and parallel projections alike. The power of 0.55 makes
// the colour leave the horizon quickly and change slowly higher up.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uGroundFrom;   // how far down the view must look (the y of its direction) to see only uGround
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.55)) : mix(uHorizon, uGround, clamp(-dir.y / uGroundFrom, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

glm::vec3 rgb(const eng::Color& c) { return {c.r, c.g, c.b}; }

// Below the horizon the sky fades to its ground colour, which it reaches this far down (the y of
// the direction looked in) and keeps below.
constexpr float kSkyGroundFrom = 1.0f / 3;

// Half extents of a shape before `size`, for culling and shadows.
glm::vec3 halfExtent(eng::MeshShape s) {
    // These must enclose what buildMesh makes, or shapes vanish at the screen's edge while still
    // partly in view. Capsules and cylinders count as 2 high and 1 across, a plane as 10 by 10.
    switch (s) {
    case eng::MeshShape::Box: return glm::vec3(0.5f);
    case eng::MeshShape::Sphere: return glm::vec3(0.5f);
    case eng::MeshShape::Capsule:
    case eng::MeshShape::Cylinder: return {0.5f, 1, 0.5f};
    case eng::MeshShape::Plane: return {5, 0.01f, 5};
    }
    return glm::vec3(0.5f);
}

} // namespace

// Tells draw whether the sky pass is needed. A false answer means that the clear colour alone is
// right for each uncovered pixel, so doubtful cases must come out true. The fading part reaches
// about 19 degrees below the horizon, the angle whose sine is 1/3.
bool skyFadesInView(const glm::mat4& viewProj) {
    // The directions where the sky is more than its ground colour are a cap round straight up. The
    // view is convex and smaller than half the sphere, so it reaches into the cap only if one of its
    // edges does: each edge is walked in small steps (between which a direction's height cannot
    // rise by a thousandth), and a little margin is kept.
    const glm::mat4 inv = glm::inverse(viewProj);
    // The y of the unit view direction through a screen point, worked out as in the sky's fragment
    // shader so that both agree on where the fade ends.
    auto heightAt = [&](glm::vec2 ndc) {
        const glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
        return glm::normalize(glm::vec3(b) / b.w - glm::vec3(a) / a.w).y;
    };
    constexpr int kSteps = 32;
    // The first corner is repeated at the end, so that the fourth edge closes the loop.
    const glm::vec2 corners[5] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    // Each edge leaves out its end point, which the next edge tests as its start. The limit is
    // about -0.343: a view whose border looks down at -0.5 throughout gives false, and one sample
    // at -0.3 gives true.
    for (int e = 0; e < 4; ++e)
        for (int i = 0; i < kSteps; ++i)
            if (heightAt(glm::mix(corners[e], corners[e + 1], float(i) / kSteps)) > -kSkyGroundFrom - 0.01f) return true;
    return false;
}

// The place in `names` is the PATTERN number of the fragment shader and the index into lit_, so
// the three must change together. An empty or unknown texture name gives 0, the plain colour.
int patternOf(const std::string& t) {
    static const char* names[] = {"", "checker", "stripes", "bricks", "windows", "road", "grass"};
    for (int i = 1; i < int(std::size(names)); ++i)
        if (t == names[i]) return i;
    return 0;
}

// The GL context must still be current here. GL ignores the name 0 in these calls, so a program
// that failed to link does no harm.
SceneRenderer::~SceneRenderer() {
    for (auto& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &dynVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (const LitProgram& p : lit_) glDeleteProgram(p.id);
    glDeleteProgram(colorProgram_);
    glDeleteProgram(skyProgram_);
}

// Needs a current context and must succeed before the first draw. It returns false at the first
// lit program that fails to link, or if either of the other two does; meshes and buffers are made
// only after all the programs exist.
bool SceneRenderer::init(std::string& error) {
    for (int pattern = 0; pattern < int(lit_.size()); ++pattern) {
        const std::string fragment = "#version 330 core\n#define PATTERN " + std::to_string(pattern) + "\n" + kLitFragment;
        LitProgram& p = lit_[std::size_t(pattern)];
        p.id = linkProgram(kLitVertex, fragment.c_str(), error);
        if (!p.id) return false;
        // A uniform the linker dropped as unused gives -1, and glUniform calls ignore that
        // location. So all the patterns can be fed alike, whichever inputs they really read.
        auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.model = u("uModel");
        p.viewProj = u("uViewProj");
        p.normalMat = u("uNormalMat");
        p.color = u("uColor");
        p.size = u("uSize");
        p.sunDir = u("uSunDir");
        p.sunColor = u("uSunColor");
        p.ambient = u("uAmbient");
        p.camPos = u("uCamPos");
        p.fogColor = u("uFogColor");
        p.fog = u("uFog");
        p.emissive = u("uEmissive");
    }
    colorProgram_ = linkProgram(kColorVertex, kColorFragment, error);
    skyProgram_ = linkProgram(kSkyVertex, kSkyFragment, error);
    if (!colorProgram_ || !skyProgram_) return false;
    colorViewProj_ = glGetUniformLocation(colorProgram_, "uViewProj");
    colorCamPos_ = glGetUniformLocation(colorProgram_, "uCamPos");
    colorFogColor_ = glGetUniformLocation(colorProgram_, "uFogColor");
    colorFog_ = glGetUniformLocation(colorProgram_, "uFog");
    skyInvViewProj_ = glGetUniformLocation(skyProgram_, "uInvViewProj");
    skyTop_ = glGetUniformLocation(skyProgram_, "uTop");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyGround_ = glGetUniformLocation(skyProgram_, "uGround");
    // Uniform values stay with their program, so this constant is set once. The program has to be
    // in use while it is set.
    glUseProgram(skyProgram_);
    glUniform1f(glGetUniformLocation(skyProgram_, "uGroundFrom"), kSkyGroundFrom);
    glUseProgram(0);

    // The index is the numeric value of MeshShape, by which drawLit finds the mesh again. The enum
    // therefore has to run from 0 without gaps up to the size of meshes_.
    for (int s = 0; s < int(meshes_.size()); ++s) {
        const auto verts = buildMesh(eng::MeshShape(s));
        Mesh& m = meshes_[s];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // The attribute pointer records the buffer bound at this moment in the vertex array, so
        // the buffer must be bound first. Afterwards binding the vertex array alone is enough to
        // draw.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
        m.count = GLsizei(verts.size());
    }
    // One vertex array and buffer serve all the coloured triangles in turn. drawColored replaces
    // the storage but keeps the buffer's name, so these pointers stay valid.
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, color));
    // The sky has no vertex data, but the core profile still wants a vertex array bound for a draw
    // call.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    return true;
}

// Settings and camera are looked up anew each frame, with defaults when the world has none. The
// camera values must be set before collect runs, since culling, sorting and sprites read them.
void SceneRenderer::draw(const eng::World& world, glm::ivec2 viewport) {
    stats_ = {};
    time_ = float(world.time().time);
    const eng::RenderSettings defaults;
    const eng::RenderSettings* found = eng::RenderSettings::find(world);
    const eng::RenderSettings& rs = found ? *found : defaults;

    // A minimised window can be 0 high; the lower bound of 1 keeps the division finite.
    const float aspect = float(viewport.x) / float(std::max(1, viewport.y));
    glm::mat4 proj;
    if (const eng::Camera* cam = eng::Camera::main(world)) {
        view_ = cam->viewMatrix();
        proj = cam->projectionMatrix(aspect);
    } else {
        // lookAt along +z puts +x on the left, so x is flipped. That makes this view a mirroring
        // one, which viewMirrors_ picks up below.
        view_ = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1)) *   // x to the right, as Camera does
                glm::lookAt(glm::vec3(0, 12, -16), glm::vec3(0, 0, 4), glm::vec3(0, 1, 0));
        proj = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
    }
    viewProj_ = proj * view_;
    viewMirrors_ = glm::determinant(glm::mat3(view_)) < 0;
    const glm::mat4 invView = glm::inverse(view_);
    // The inverse view matrix places the camera in the world: its last column is the position, its
    // first two are the right and up directions that sprites are spread along.
    camPos_ = glm::vec3(invView[3]);
    camRight_ = glm::vec3(invView[0]);
    camUp_ = glm::vec3(invView[1]);
    // Frustum planes (inward normals) from the rows of the view-projection matrix.
    const glm::mat4 t = glm::transpose(viewProj_);
    // A point is inside when -w <= x <= w, and likewise for y and z. So w + x and w - x must not
    // be negative, which makes each sum or difference of rows a plane.
    frustum_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With unit normals, the plane equation gives a distance in world units that can be compared
    // with a bounding radius.
    for (auto& p : frustum_) p /= glm::length(glm::vec3(p));

    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearDepth(1);
    // Where the view looks only down, below the sky's fade, the sky is its ground colour wherever it
    // shows: a clear gives that, without a full-screen layer whose every pixel is tested for depth.
    const glm::vec3 skyGround = rgb(rs.fog ? rs.fogColor : rs.horizonColor) * 0.8f;
    const bool skyFades = skyFadesInView(viewProj_);
    if (skyFades) {
        // The colour is left uncleared because the sky pass will fill each pixel that no shape
        // covers.
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        glClearColor(skyGround.r, skyGround.g, skyGround.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Opaque shapes, nearest first (by how far they reach), so that the depth test skips the hidden ones.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const glm::vec3 fog(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f);
    // A zero direction cannot be normalised, so the sun then shines straight down.
    const glm::vec3 sunDir = glm::length(rs.sunDirection) > 0 ? glm::normalize(rs.sunDirection) : glm::vec3(0, -1, 0);
    // The division is done once here instead of per pixel. Fog from 50 to 100 gives a factor of
    // 0.02, so a distance of 75 yields 0.5. Without fog the factor 0 keeps the result at 0.
    const glm::vec2 fogRamp(rs.fogStart, rs.fog ? 1.0f / std::max(rs.fogEnd - rs.fogStart, 0.001f) : 0.0f);
    for (const LitProgram& p : lit_) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(p.sunDir, 1, glm::value_ptr(sunDir));
        glUniform3fv(p.sunColor, 1, glm::value_ptr(rgb(rs.sunColor)));
        glUniform3fv(p.ambient, 1, glm::value_ptr(rgb(rs.ambientColor)));
        glUniform3fv(p.camPos, 1, glm::value_ptr(camPos_));
        glUniform3fv(p.fogColor, 1, glm::value_ptr(rgb(rs.fogColor)));
        glUniform2fv(p.fog, 1, glm::value_ptr(fogRamp));
    }
    // No pattern has this number, so the first drawLit is sure to bind its program, whichever one
    // the loop above left in use.
    program_ = -1;
    shadows_.clear();
    lines_.clear();
    glows_.clear();
    pieces_.clear();
    sprites_.clear();
    flash_ = 0;
    draws_.clear();
    ghosts_.clear();
    // Roots are asked for activeInHierarchy; collect then needs only activeSelf for children,
    // since it does not go below an inactive object.
    for (const eng::GameObject* root : world.roots())
        if (root->activeInHierarchy()) collect(*root, glm::mat4(1));
    std::sort(draws_.begin(), draws_.end(), [](const Draw& a, const Draw& b) { return a.depth < b.depth; });
    // Every shape is closed and wound counter-clockwise seen from outside (a plane faces up): its
    // far side is never seen, and not shading it halves what a box costs.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The cached value and the GL state are set as a pair, because drawLit calls glFrontFace only
    // when the cache says that the winding changes.
    frontFaceCw_ = false;
    glFrontFace(GL_CCW);
    for (const Draw& d : draws_) drawLit(d);
    for (const auto& p : sprites_) addSprite(p);

    glDisable(GL_CULL_FACE);

    // The sky, where nothing was drawn: it lies on the far plane.
    if (skyFades) {
        ++stats_.skies;
        // The sky is tested against depth but leaves it untouched.
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram_);
        glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj_)));
        glUniform3fv(skyTop_, 1, glm::value_ptr(rgb(rs.skyColor)));
        glUniform3fv(skyHorizon_, 1, glm::value_ptr(rgb(rs.horizonColor)));
        glUniform3fv(skyGround_, 1, glm::value_ptr(skyGround));
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    // Everything else is plain coloured triangles.
    glUseProgram(colorProgram_);
    glUniformMatrix4fv(colorViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(colorCamPos_, 1, glm::value_ptr(camPos_));
    glUniform3fv(colorFogColor_, 1, glm::value_ptr(rgb(rs.fogColor)));
    glUniform3fv(colorFog_, 1, glm::value_ptr(fog));
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Moves these flat triangles slightly nearer in depth, so that they do not flicker against the
    // ground they lie on.
    glPolygonOffset(-1, -2);
    // Lines come before shadows, so that a shadow also darkens a line under it. Only the lines
    // write depth; shadows, pieces and glows must not, or their transparent rims would cut out
    // what is drawn after them.
    drawColored(lines_, false, true);
    drawColored(shadows_, false, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    drawColored(pieces_, false, false);
    drawColored(glows_, true, false);
    drawGhosts();

    if (flash_ > 0) {
        // drawGhosts may have left a lit program in use, so the colour program is bound again.
        // Identity matrix, no fog and no depth test make the quad cover the whole screen evenly.
        glUseProgram(colorProgram_);
        glDisable(GL_DEPTH_TEST);
        glUniformMatrix4fv(colorViewProj_, 1, GL_FALSE, glm::value_ptr(glm::mat4(1)));
        glUniform3fv(colorFog_, 1, glm::value_ptr(glm::vec3(0)));
        const glm::vec4 c(flashColor_.r, flashColor_.g, flashColor_.b, flash_);
        std::vector<ColorVertex> quad = {{{-1, -1, 0}, c}, {{1, -1, 0}, c}, {{1, 1, 0}, c},
                                         {{-1, -1, 0}, c}, {{1, 1, 0}, c},  {{-1, 1, 0}, c}};
        drawColored(quad, false, false);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Goes depth first, carrying the world matrix down. A renderer with opacity 0 adds nothing, not
// even a shadow, but its children are still visited, as opacity belongs to the component and not
// to the object.
void SceneRenderer::collect(const eng::GameObject& o, const glm::mat4& parent) {
    const glm::mat4 model = parent * o.transform().localMatrix();
    for (const auto& owned : o.components()) {
        const eng::Component* c = owned.get();
        if (auto* r = dynamic_cast<const eng::Renderer*>(c)) {
            const float opacity = r->drawOpacity();
            if (opacity > 0) collectRenderer(*r, model, opacity);
        } else if (auto* flash = dynamic_cast<const eng::FullScreenFlash*>(c); flash && flash->enabled()) {
            // Flashes do not add up: the strongest one gives both opacity and colour, and of equal
            // ones the first met wins.
            if (flash->opacity() > flash_) {
                flash_ = flash->opacity();
                flashColor_ = flash->color;
            }
        }
    }
    for (const eng::GameObject* child : o.children())
        if (child->activeSelf()) collect(*child, model);
}

// `model` is the object's world matrix. Shapes end up in draws_ or ghosts_ through drawMesh, while
// shadows, lines and particles go to their own lists with the opacity already in their alpha.
void SceneRenderer::collectRenderer(const eng::Component& c, const glm::mat4& model, float opacity) {
    if (opacity < 1) ++stats_.ghosts;
    if (auto* mr = dynamic_cast<const eng::MeshRenderer*>(&c)) {
        const glm::mat4 m = model * glm::translate(glm::mat4(1), mr->offset);
        const glm::vec3 extent = halfExtent(mr->shape) * mr->size;
        const glm::vec3 centre(m[3]);
        // The length of a matrix column is the scale along that axis whatever the rotation. A box
        // of size 2 on each side, unscaled, has half extents of 1 and so a radius of about 1.73.
        const glm::vec3 scaled(glm::length(glm::vec3(m[0])) * extent.x, glm::length(glm::vec3(m[1])) * extent.y,
                               glm::length(glm::vec3(m[2])) * extent.z);
        const float radius = glm::length(scaled);
        bool visible = true;
        // Rejects a shape only when its whole sphere lies behind one plane. Near the frustum's
        // corners some unseen shapes pass, which costs time but hides nothing.
        for (const auto& p : frustum_) visible = visible && glm::dot(glm::vec3(p), centre) + p.w > -radius;
        // Done before the culling return, because the shadow of a shape just out of view can still
        // reach into it. It lies at the height of the object's origin, not at that of the offset
        // centre.
        if (mr->blobShadow)
            addShadow({centre.x, model[3].y, centre.z}, glm::normalize(glm::vec3(m[0])) * scaled.x * 1.2f,
                      glm::normalize(glm::vec3(m[2])) * scaled.z * 1.15f, opacity);
        if (!visible) {
            ++stats_.culled;
            return;
        }
        drawMesh(mr->shape, m, mr->color, patternOf(mr->texture), mr->size, opacity, mr->emissive);
        ++stats_.meshes;
    } else if (auto* fig = dynamic_cast<const eng::Figure*>(&c)) {
        const PoseInputs pose = readPose(*fig, time_);
        // Parts carry their size in their local matrix, hence the size of 1 here. Figures are not
        // tested against the frustum.
        for (const FigurePart& part : buildFigure(*fig, pose, time_))
            drawMesh(part.shape, model * part.local, part.color, 0, glm::vec3(1), opacity);
        // The shadow's radius follows the height: 0.45 for a figure 1.8 high, 0.225 for one of
        // 0.9.
        const float r = 0.45f * fig->height / 1.8f;
        if (!pose.dead) addShadow(glm::vec3(model[3]), {r, 0, 0}, {0, 0, r}, opacity);
        ++stats_.figures;
    } else if (auto* line = dynamic_cast<const eng::LineRenderer*>(&c)) {
        eng::Color color = line->color;
        color.a *= opacity;
        addLine(line->worldPoints(), line->width, color);
        ++stats_.lines;
    } else if (auto* fx = dynamic_cast<const eng::ParticleEffect*>(&c)) {
        const eng::Transform& t = c.gameObject().transform();
        // Built from position and rotation only, because collectParticles expects a placement
        // without scale.
        const glm::mat4 placement = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
        // sprites_ already holds those of earlier effects, so only the ones added from here on
        // take this effect's opacity.
        const std::size_t before = sprites_.size();
        collectParticles(*fx, placement, sprites_);
        for (std::size_t i = before; i < sprites_.size(); ++i) sprites_[i].color.a *= opacity;
        stats_.particles += int(sprites_.size() - before);
    }
}

// Only queues the shape; `model` must not contain `size` yet. The size is also kept apart in the
// queue entry, since the patterns are measured in units and would otherwise stretch with the
// shape.
void SceneRenderer::drawMesh(eng::MeshShape shape, const glm::mat4& model, const eng::Color& color, int pattern,
                             glm::vec3 size, float opacity, bool emissive) {
    const glm::mat4 m = model * glm::scale(glm::mat4(1), size);
    // Sorted by the far side of its bounding sphere rather than by its centre: a floor or a road
    // under small shapes has its centre about as near as theirs, but it is wide, so it goes after
    // them and the depth test spares it the pixels they cover (a third of the first scene's).
    const glm::vec3 h = halfExtent(shape);
    const float radius = glm::length(glm::vec3(glm::length(glm::vec3(m[0])) * h.x, glm::length(glm::vec3(m[1])) * h.y,
                                               glm::length(glm::vec3(m[2])) * h.z));
    // The view looks along -z, so the negated z is the distance ahead. A floor with its centre at
    // 10 and a radius of 70 sorts at 80, after a box at 12 with radius 1, which sorts at 13.
    const float depth = -(view_ * m[3]).z + radius;
    (opacity < 1 ? ghosts_ : draws_).push_back({shape, m, color, pattern, size, depth, opacity, emissive});
}

// Serves the opaque pass and both ghost passes; depth, blend and colour mask are the caller's to
// set. Program and winding are changed only when they differ from the last shape's.
void SceneRenderer::drawLit(const Draw& d) {
    // A mirroring model or view turns the winding around on screen.
    const bool cw = (glm::determinant(glm::mat3(d.model)) < 0) != viewMirrors_;
    // Two mirrorings cancel out: a mirrored model under a mirrored view is counter-clockwise
    // again.
    if (cw != frontFaceCw_) {
        frontFaceCw_ = cw;
        glFrontFace(cw ? GL_CW : GL_CCW);
    }
    if (d.pattern != program_) {
        program_ = d.pattern;
        glUseProgram(lit_[std::size_t(d.pattern)].id);
    }
    const LitProgram& p = lit_[std::size_t(d.pattern)];
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
    // The inverse transpose keeps normals at right angles to their faces under uneven scale, where
    // the model matrix itself would tilt them.
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(glm::transpose(glm::inverse(glm::mat3(d.model)))));
    // Alpha is the renderer's opacity; the colour's own alpha is not used. In the opaque pass
    // blending is off, so it has no effect there.
    glUniform4f(p.color, d.color.r, d.color.g, d.color.b, d.opacity);
    glUniform3fv(p.size, 1, glm::value_ptr(d.size));
    glUniform1f(p.emissive, d.emissive ? 1.0f : 0.0f);
    const Mesh& mesh = meshes_[std::size_t(d.shape)];
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

// Ghosts go over everything else. A pass of depth alone first, then the colour where the depth is
// the ghost's own, so that each ghost shows its nearest faces once: a box does not double its
// opacity where its back shows through its front, and a figure's parts do not stack.
void SceneRenderer::drawGhosts() {
    if (ghosts_.empty()) return;
    ghostEdges_.clear();
    // The edges are drawn before the ghosts' depth is laid down, so that far edges are not hidden
    // by the ghosts' own faces and show through them.
    for (const Draw& d : ghosts_) addGhostEdges(d);
    drawColored(ghostEdges_, false, false);   // the colour program is still in use
    // The colour program is bound now, so the cached pattern no longer holds and the next drawLit
    // must bind again.
    program_ = -1;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    for (const Draw& d : ghosts_) drawLit(d);
    // Has to be turned back on before the colour pass, and later clears obey the mask too.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Both passes run the same programs with the same matrices, so the nearest face gets exactly
    // the depth it stored and passes, while the faces behind it fail.
    glDepthFunc(GL_EQUAL);
    for (const Draw& d : ghosts_) drawLit(d);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::addGhostEdges(const Draw& d) {
    if (d.shape != eng::MeshShape::Box) return;
    // The bits of a corner's number choose its side: 1 for x, 2 for y, 4 for z. Each pair differs
    // in one bit, so 2 and 6 are the ends of an edge along z. The first four edges run along x,
    // the next four along y, the last four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glm::vec3 corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] = glm::vec3(d.model * glm::vec4(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1));
    const glm::vec4 c(d.color.r * 0.3f, d.color.g * 0.3f, d.color.b * 0.3f, 0.85f);
    // Pulled a little toward the camera along its rays: on screen nothing moves, but a bottom edge
    // sunk in a pavement slab, or one lying on a face of a neighbour, still shows.
    for (glm::vec3& p : corner) p += glm::normalize(camPos_ - p) * 0.3f;
    for (const auto& e : kEdges) {
        const glm::vec3 a = corner[e[0]], b = corner[e[1]];
        const glm::vec3 mid = (a + b) * 0.5f;
        glm::vec3 side = glm::cross(b - a, camPos_ - mid);   // across the edge, in the view
        const float len = glm::length(side);
        // An edge seen end-on has no sideways direction, and dividing by its length would give
        // invalid corners.
        if (len < 1e-6f) continue;
        // Half the line's width, in proportion to the distance: at 20 units it is 0.05, so the
        // edge is 0.1 wide there and twice that at 40.
        side *= 0.0025f * glm::distance(camPos_, mid) / len;   // about the same few pixels near and far
        ghostEdges_.insert(ghostEdges_.end(), {{a - side, c}, {a + side, c}, {b + side, c}});
        ghostEdges_.insert(ghostEdges_.end(), {{a - side, c}, {b + side, c}, {b - side, c}});
    }
}

// The two axes are the half widths of the ellipse, with direction, so a turned or oblong shape
// gets a shadow that fits it. Each of the 16 slices adds three triangles: one of the core and two
// for its part of the ring.
void SceneRenderer::addShadow(glm::vec3 ground, glm::vec3 axisX, glm::vec3 axisZ, float opacity) {
    constexpr int kSides = 16;
    // Also above the lines, which are lifted by only 0.05.
    const glm::vec3 c = ground + glm::vec3(0, 0.08f, 0);   // over roads and kerbs
    const glm::vec4 dark(0, 0, 0, 0.42f * opacity), clear(0, 0, 0, 0);
    for (int i = 0; i < kSides; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / kSides, a1 = glm::two_pi<float>() * float(i + 1) / kSides;
        const glm::vec3 inner0 = c + (axisX * std::cos(a0) + axisZ * std::sin(a0)) * 0.45f;
        const glm::vec3 inner1 = c + (axisX * std::cos(a1) + axisZ * std::sin(a1)) * 0.45f;
        const glm::vec3 outer0 = c + axisX * std::cos(a0) + axisZ * std::sin(a0);
        const glm::vec3 outer1 = c + axisX * std::cos(a1) + axisZ * std::sin(a1);
        // A dark core and a ring that fades to nothing: a soft edge without a texture.
        shadows_.insert(shadows_.end(), {{c, dark}, {inner0, dark}, {inner1, dark}});
        // Alpha is interpolated between the corners, from dark at 45 percent of the radius to
        // nothing at the rim.
        shadows_.insert(shadows_.end(), {{inner0, dark}, {outer0, clear}, {outer1, clear}});
        shadows_.insert(shadows_.end(), {{inner0, dark}, {outer1, clear}, {inner1, dark}});
    }
}

// Makes a flat ribbon through the points, lying level across its width. Fewer than two points give
// nothing.
void SceneRenderer::addLine(const std::vector<glm::vec3>& points, float width, const eng::Color& color) {
    if (points.size() < 2) return;
    const glm::vec4 c(color.r, color.g, color.b, color.a);
    // Sideways offset at each point: the average of its segments' sideways directions on the ground.
    auto sideOf = [](glm::vec3 a, glm::vec3 b) {
        glm::vec3 d = b - a;
        d.y = 0;
        const float len = glm::length(d);
        // A quarter turn on the ground: a segment along +z gives +x. A vertical or empty segment
        // has no such direction and adds zero to the average.
        return len > 1e-5f ? glm::vec3(d.z, 0, -d.x) / len : glm::vec3(0);
    };
    std::vector<glm::vec3> sides(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        glm::vec3 s(0);
        if (i > 0) s += sideOf(points[i - 1], points[i]);
        if (i + 1 < points.size()) s += sideOf(points[i], points[i + 1]);
        const float len = glm::length(s);
        // Where the directions cancel, as when the line turns straight back, the x axis stands in.
        // The offset is always half the width long, so a sharp bend looks narrower than the
        // straight parts.
        sides[i] = len > 1e-5f ? s / len * width * 0.5f : glm::vec3(width * 0.5f, 0, 0);
    }
    const glm::vec3 lift(0, 0.05f, 0);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec3 a = points[i] + lift, b = points[i + 1] + lift;
        // Neighbouring segments use the same offset at their common point, so the ribbon has no
        // gaps at its bends.
        lines_.insert(lines_.end(), {{a - sides[i], c}, {a + sides[i], c}, {b + sides[i + 1], c}});
        lines_.insert(lines_.end(), {{a - sides[i], c}, {b + sides[i + 1], c}, {b - sides[i + 1], c}});
    }
}

// Turns a sprite into triangles facing the camera. The glowing and the flat ones go to separate
// lists because they are blended differently.
void SceneRenderer::addSprite(const ParticleSprite& p) {
    const glm::vec4 c(p.color.r, p.color.g, p.color.b, p.color.a);
    const float h = p.size * 0.5f;
    if (p.glow) {
        constexpr int kSides = 8;
        // The same colour with alpha 0 at the rim adds nothing under additive blending, which
        // makes the disc's edge soft.
        const glm::vec4 rim(c.r, c.g, c.b, 0);
        for (int i = 0; i < kSides; ++i) {
            const float a0 = glm::two_pi<float>() * float(i) / kSides, a1 = glm::two_pi<float>() * float(i + 1) / kSides;
            glows_.insert(glows_.end(), {{p.position, c},
                                         {p.position + (camRight_ * std::cos(a0) + camUp_ * std::sin(a0)) * h, rim},
                                         {p.position + (camRight_ * std::cos(a1) + camUp_ * std::sin(a1)) * h, rim}});
        }
        return;
    }
    // A flat piece (a bank note, a scrap of confetti) tumbling in the view plane.
    const glm::vec3 u = (camRight_ * std::cos(p.spin) + camUp_ * std::sin(p.spin)) * h;
    // The piece is 0.6 times as high as it is wide: a size of 0.32 gives 0.32 by 0.192. Both axes
    // turn by the same spin, so it stays a rectangle.
    const glm::vec3 v = (camUp_ * std::cos(p.spin) - camRight_ * std::sin(p.spin)) * h * 0.6f;
    pieces_.insert(pieces_.end(), {{p.position - u - v, c}, {p.position + u - v, c}, {p.position + u + v, c}});
    pieces_.insert(pieces_.end(), {{p.position - u - v, c}, {p.position + u + v, c}, {p.position - u + v, c}});

}

// The caller must have the colour program in use with its uniforms set. Blending stays on
// afterwards, and the triangles are drawn in list order without sorting.
void SceneRenderer::drawColored(std::vector<ColorVertex>& verts, bool additive, bool depthWrite) {
    if (verts.empty()) return;
    glEnable(GL_BLEND);
    // Adding light gives the same sum in any order, so overlapping glows need no sorting.
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    const std::size_t bytes = verts.size() * sizeof(ColorVertex);
    // Capacity at least doubles when it grows, so a slowly rising count does not enlarge the
    // buffer each frame. From 1000 bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000.
    if (bytes > dynCapacity_) dynCapacity_ = std::max(bytes, dynCapacity_ * 2);
    // Passing null asks for fresh storage, so the driver need not wait for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(dynCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    // Depth writing goes back on for the next pass, and because glClear skips the depth buffer
    // while it is off.
    glDepthMask(GL_TRUE);
}
