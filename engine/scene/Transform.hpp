#pragma once
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class GameObject;

// Placement of a scene object relative to its parent. Conventions: y is up, an identity rotation
// looks along +z (forward) with +x to the right; Euler angles are degrees, applied z, then x, then y.
//
// The world placement is worked out when first asked for and kept until the transform, an ancestor
// or the parent itself changes, so reading it is cheap however deep the object sits.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    // Local placement.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World placement.
    glm::vec3 position() const {
        refresh();
        return worldPosition_;
    }
    glm::quat rotation() const {
        refresh();
        return worldRotation_;
    }
    glm::vec3 lossyScale() const {
        refresh();
        return worldScale_;
    }
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    // Turns so that forward is the given world direction (ignored when zero).
    void setForward(const glm::vec3& dir);
    void lookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});

    void translate(const glm::vec3& delta, bool inWorldSpace = false);
    // Rotates by Euler angles in degrees, about the local axes (or the world axes).
    void rotate(const glm::vec3& eulerDegrees, bool inWorldSpace = false);
    void rotate(const glm::vec3& axis, float degrees, bool inWorldSpace = false);

    glm::mat4 localMatrix() const;
    const glm::mat4& localToWorld() const {
        refresh();
        return world_;
    }
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const {
        return glm::inverse(rotation()) * world;
    }

    // Grows whenever the world placement may have changed: a change of this transform, of an
    // ancestor's, or of the parent. Equal counts read at two times mean the same placement, so a
    // system that mirrors transforms (physics) keeps the count it last saw and skips the unchanged.
    // The owner's watchers (GameObject::watch) are told whenever the count grows.
    std::uint64_t changeCount() const {
        refresh();
        return changes_;
    }
    // Called by GameObject when the object moves under another parent.
    void parentChanged() { changed(); }

    // Euler helpers shared with the level data reader.
    static glm::quat fromEuler(const glm::vec3& degrees);
    static glm::vec3 toEuler(const glm::quat& q);   // each angle in [0, 360)
    static glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

private:
    // The world placement is out of date here and in every descendant.
    void changed();
    void refresh() const {
        if (stale_) recompute();
    }
    void recompute() const;

    GameObject& owner_;
    std::uint64_t changes_ = 0;
    // The world placement below is valid while !stale_. A stale transform's descendants are all
    // stale, so marking stops at one that already is.
    mutable bool stale_ = true;
    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    mutable glm::mat4 world_{1};
    mutable glm::vec3 worldPosition_{0};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
    mutable glm::vec3 worldScale_{1};
};

} // namespace eng
