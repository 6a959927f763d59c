/*
 * Builds unit-scale primitives as vertex lists, each from a few corner points or from a profile
 * turned about the y axis. All shapes end up in one triangle helper, which derives the normal from
 * the winding, so the order of the corners decides which way a face looks.
 */
#include "app/window/Meshes.hpp"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace {

using Verts = std::vector<MeshVertex>;

void triangle(Verts& v, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle without area has no normal; dividing by its zero length would put NaNs into the
    // mesh, so it is dropped.
    if (len < 1e-9f) return;
    n /= len;
    v.push_back({a, n});
    v.push_back({b, n});
    v.push_back({c, n});
}

void quad(Verts& v, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    triangle(v, a, b, c);
    triangle(v, a, c, d);
}

Verts box() {
    Verts v;
    const float h = 0.5f;
    // Counter-clockwise seen from outside.
    quad(v, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});       // +x
    quad(v, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});   // -x
    quad(v, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});       // +y
    quad(v, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});   // -y
    quad(v, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});       // +z
    quad(v, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});   // -z
    return v;
}

// A surface of revolution about y: profile points (radius, height) from bottom to top.
Verts lathe(const std::vector<glm::vec2>& profile, int segments) {
    Verts v;
    auto at = [&](std::size_t i, int s) {
        const float a = glm::two_pi<float>() * float(s) / float(segments);
        return glm::vec3(profile[i].x * std::sin(a), profile[i].y, profile[i].x * std::cos(a));
    };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            const glm::vec3 a = at(i, s), b = at(i, s + 1), c = at(i + 1, s + 1), d = at(i + 1, s);
            // At a pole the ring shrinks to a point and two corners of the quad coincide, so one
            // triangle fills the segment.
            if (profile[i].x < 1e-6f) triangle(v, a, c, d);
            else if (profile[i + 1].x < 1e-6f) triangle(v, a, b, c);
            else quad(v, a, b, c, d);
        }
    return v;
}

Verts sphere(float radius, int rings, int segments, float stretch = 0) {
    // stretch > 0 splits the sphere at its equator and moves the halves apart (a capsule).
    std::vector<glm::vec2> profile;
    for (int r = 0; r <= rings; ++r) {
        const float a = glm::pi<float>() * float(r) / float(rings) - glm::half_pi<float>();
        const float y = radius * std::sin(a);
        // The poles get an exact 0, since the cosine of a rounded half pi may not be zero and
        // lathe tests the radius to find them.
        const float x = r == 0 || r == rings ? 0 : radius * std::cos(a);
        profile.push_back({x, y + (y < 0 ? -stretch : y > 0 ? stretch : 0)});
        // With an even ring count one profile point lies on the equator. It is doubled, at
        // -stretch and +stretch, and lathe joins the two with a straight wall: radius 0.5 and
        // stretch 0.5 give a capsule from y = -1 to 1.
        if (stretch > 0 && rings % 2 == 0 && r == rings / 2) {
            profile.back().y = -stretch;
            profile.push_back({x, stretch});
        }
    }
    return lathe(profile, segments);
}

Verts cylinder() {
    // The first and last points lie on the axis, which closes the ends with flat caps.
    return lathe({{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, 12);
}

Verts plane() {
    Verts v;
    // Wound to face +y only.
    quad(v, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    return v;
}

} // namespace

std::vector<MeshVertex> buildMesh(eng::MeshShape shape) {
    switch (shape) {
    case eng::MeshShape::Box: return box();
    case eng::MeshShape::Sphere: return sphere(0.5f, 8, 12);
    case eng::MeshShape::Capsule: return sphere(0.5f, 8, 12, 0.5f);
    case eng::MeshShape::Cylinder: return cylinder();
    case eng::MeshShape::Plane: return plane();
    }
    return {};
}
