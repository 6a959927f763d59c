/*
 * Mirrors the scene's colliders and rigid bodies into a Bullet world, advances it, writes the
 * resulting poses back and answers raycasts. Registration and change notices only create or queue
 * records; sync() does the building, before a step and before a raycast, so both see the current
 * scene. Solid colliders under a body become children of that body's compound shape, while
 * triggers and static colliders get a collision object of their own. After a step the contact
 * points are mapped back to colliders and handed to ContactDispatch, whose hooks may change the
 * physics again.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/ContactDispatch.hpp"
#include "engine/physics/LayerMask.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/GameObject.hpp"

namespace eng {

using detail::BodyRec;
using detail::ColliderRec;
using detail::toBt;
using detail::toGlm;

namespace {

// Points closer than this count as touching; Bullet keeps points until they are 2 cm apart.
constexpr float kTouchDistance = 0.01f;
// Caps the ray so that its end point stays finite even when the caller passes an infinite
// distance.
constexpr float kMaxRayLength = 100000.0f;

btTransform makeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

float maxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// Bakes the scale into the shape's dimensions, so a change of scale needs a new shape. Absolute
// values make mirrored scales work, and the 1e-4 floors keep flat or zero-sized shapes from
// degenerating.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, const glm::vec3& scale) {
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        const glm::vec3 half = glm::max(glm::abs(s.size * scale) * 0.5f, glm::vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // Bullet counts the margin as part of the box, so it must stay below the half extents.
        // Half extents of 0.5, 0.5 and 0.02 give 0.01 instead of the usual 0.04.
        box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderShape::Kind::Sphere: {
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale (1, 3,
        // 2) becomes 1.5.
        const float r = std::max(1e-4f, s.radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}));
        return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Kind::Capsule: break;
    }
    const int axis = std::clamp(s.direction, 0, 2);
    // The radius follows the larger scale of the two axes across the capsule; the scale along it
    // affects the height alone.
    const float radiusScale = axis == 0 ? maxAbs(scale.y, scale.z) : axis == 1 ? maxAbs(scale.x, scale.z) : maxAbs(scale.x, scale.y);
    const float r = std::max(1e-4f, s.radius * radiusScale);
    // The height includes both round caps, while Bullet wants the cylinder between them. Along y,
    // radius 0.5 and height 2 under scale (1, 2, 1) give r = 0.5, h = 4 and a cylinder of 3. A
    // height below 2r is raised to 2r, which leaves a sphere.
    const float h = std::max(s.height * std::abs(scale[axis]), 2 * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h - 2 * r);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h - 2 * r);
    return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}

// The world placement of a collider's shape: its object's placement moved by the scaled centre.
void shapePlacement(const Collider& c, const ColliderShape& s, const glm::vec3& scale, glm::vec3& pos, glm::quat& rot) {
    const Transform& t = c.transform();
    rot = t.rotation();
    pos = t.position() + rot * (s.center * scale);
}

} // namespace

namespace detail {

// Packs the six freeze flags into one number that applyProperties can compare at once: position
// axes in bits 0 to 2, rotation axes in bits 3 to 5. Freezing position y and rotation x gives 2 +
// 8 = 10.
unsigned constraintBits(const Rigidbody& rb) {
    return (rb.freezePositionX ? 1u : 0u) | (rb.freezePositionY ? 2u : 0u) | (rb.freezePositionZ ? 4u : 0u) |
           (rb.freezeRotationX ? 8u : 0u) | (rb.freezeRotationY ? 16u : 0u) | (rb.freezeRotationZ ? 32u : 0u);
}

// Gives 0 for a frozen axis and 1 for a free one, so bits = 2 yields (1, 0, 1). Rotation bits are
// ignored.
glm::vec3 linearFactor(unsigned bits) {
    return {bits & 1u ? 0.0f : 1.0f, bits & 2u ? 0.0f : 1.0f, bits & 4u ? 0.0f : 1.0f};
}

} // namespace detail

// Holds the Bullet world and the records that tie it to the scene. A collider record is stale when
// it is pending or not built, a body record when it is dirty. Bullet keeps raw pointers to shapes
// and objects, so a body must be taken out before one of its solid parts is replaced or removed.
struct PhysicsWorld::Impl {
    // Which pairs of collision objects are worth testing: the collision matrix, and the rule that a
    // contact needs a body (two solids: a dynamic one).
    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // Bullet's world, but for two passes of every step that walk all of its objects: the static
    // colliders, most of a level, are neither kinematic nor moved by the simulation (their bounds
    // are updated when code moves them, see follow), so these passes go over the bodies alone.
    struct Dynamics : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        const std::vector<std::unique_ptr<BodyRec>>* bodies = nullptr;

        // A kinematic body keeps where it was, for the velocity it moves at.
        void saveKinematicState(btScalar step) override {
            for (const auto& b : *bodies)
                if (b->inWorld && b->kinematic && b->body->getActivationState() != ISLAND_SLEEPING) b->body->saveKinematicState(step);
        }
        void updateAabbs() override {
            // Sleeping bodies keep their bounds; one that code moves gets its update in sync().
            for (const auto& b : *bodies)
                if (b->inWorld && b->body->isActive()) updateSingleAabb(b->body.get());
        }
    };

    enum class Motion { Static, Kinematic, Dynamic };
    // What pairAllowed needs to know about a collision object, whether it is a whole body or a
    // single collider. A body without solid parts is marked empty and pairs with nothing.
    struct Side {
        const BodyRec* body = nullptr;
        Motion motion = Motion::Static;
        bool trigger = false;
        bool empty = false;
        int layer = 0;
    };

    explicit Impl(World& w) : world(w) {
        filter.impl = this;
        dynamics.bodies = &bodies;
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        dynamics.setForceUpdateAllAabbs(false);   // static objects: we update their bounds when they move
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        // Every layer starts out colliding with all others; the content then replaces the rows of
        // the layers it lists, up to 32.
        matrix.fill(PhysicsWorld::kAllLayers);
        if (const Content* content = w.content())
            for (std::size_t i = 0; i < content->layers().size() && i < 32; ++i) matrix[i] = content->collisionMask(int(i));
    }

    // The records are declared after the dynamics world and so are destroyed before it. Their
    // objects must leave the world first, or it would be left with dangling pointers.
    ~Impl() {
        for (auto& b : bodies)
            if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->object) dynamics.removeCollisionObject(c->object.get());
    }

    // The user index decides which record type the user pointer may be cast to. The trigger flag
    // and layer are the built values rather than the live ones, so the answers stay the same until
    // the next rebuild.
    Side side(const btCollisionObject* o) const {
        Side s;
        if (o->getUserIndex() == detail::kBodyObject) {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            s.body = b;
            s.motion = b->kinematic ? Motion::Kinematic : Motion::Dynamic;
            s.empty = b->parts.empty();
            s.layer = b->layer;
        } else {
            const auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
            s.body = r->body;
            s.motion = !r->body ? Motion::Static : r->body->kinematic ? Motion::Kinematic : Motion::Dynamic;
            s.trigger = r->builtTrigger;
            s.layer = r->builtLayer;
        }
        return s;
    }

    bool pairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
        const Side a = side(o0), b = side(o1);
        if (a.empty || b.empty) return false;
        if (a.body && a.body == b.body) return false;
        if (!layersCollide(a.layer, b.layer)) return false;
        if (a.motion == Motion::Static && b.motion == Motion::Static) return false;
        // Two solids need a dynamic side, so a kinematic body is not tested against a static wall.
        // With a trigger involved any body will do: the same kinematic body is tested against a
        // static trigger.
        if (!a.trigger && !b.trigger) return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
        return true;
    }

    bool layersCollide(int a, int b) const {
        // Layers outside 0 to 31 have no row in the matrix and collide with everything.
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return (matrix[std::size_t(a)] >> b) & 1u;
    }

    // Maps a Bullet hit to its collider. For a body the index is the compound child, which equals
    // the position in parts. Without a usable index the answer is clear only if the body has a
    // single part; otherwise the result is null and callers skip the hit.
    Collider* resolve(const btCollisionObject* o, int childIndex) const {
        if (o->getUserIndex() == detail::kBodyObject) {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            if (childIndex >= 0 && std::size_t(childIndex) < b->parts.size()) return b->parts[std::size_t(childIndex)]->collider;
            return b->parts.size() == 1 ? b->parts[0]->collider : nullptr;
        }
        return static_cast<const ColliderRec*>(o->getUserPointer())->collider;
    }

    // Finds the nearest registered body, starting at the collider's own object and going up
    // through its parents. A Rigidbody without a record is passed over and the search goes on
    // above it.
    static BodyRec* findBody(const Collider& c) {
        for (const GameObject* o = &c.gameObject(); o; o = o->parent())
            if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->rec_) return rb->rec_;
        return nullptr;
    }

    // Removes a body from the simulation and leaves it dirty, so the next sync() builds it again.
    // The velocity is saved on the Rigidbody because rebuildBody restores it from there. Calling
    // this on a body already out does nothing.
    void takeOut(BodyRec& b) {
        if (!b.inWorld) return;
        // A kinematic body's velocity is only how its transform moved: kept, it would send the body
        // sliding on when it turns dynamic. What code set while it was kinematic stays instead.
        if (!b.kinematic) {
            b.rb->velocity_ = toGlm(b.body->getLinearVelocity());
            b.rb->angularVelocity_ = toGlm(b.body->getAngularVelocity());
        }
        dynamics.removeRigidBody(b.body.get());
        b.inWorld = false;
        b.dirty = true;
    }

    // The world holds a raw pointer to the object, so the removal has to come before the reset.
    void dropObject(ColliderRec& r) {
        if (!r.object) return;
        dynamics.removeCollisionObject(r.object.get());
        r.object.reset();
    }

    void rebuildCollider(ColliderRec& r) {
        Collider& c = *r.collider;
        // Out of the simulation before the shape its compound holds is replaced.
        if (r.inCompound && r.body) takeOut(*r.body);
        dropObject(r);
        const ColliderShape s = c.shape();
        const glm::vec3 scale = c.transform().lossyScale();
        // Remembered so that catchUp can tell later whether the collider still matches what was
        // built.
        r.builtShape = s;
        r.builtScale = scale;
        r.builtTrigger = c.isTrigger();
        r.builtLayer = c.gameObject().layer();
        r.built = true;
        r.shape = makeShape(s, scale);
        // A trigger never joins the compound, even under a body: it needs its own flags and must
        // not add to the body's solid shape.
        r.inCompound = r.body && !r.builtTrigger;
        if (r.inCompound) {
            // The collider may be joining this body for the first time, and the body then has to
            // be rebuilt to include it. The part gets no object of its own.
            takeOut(*r.body);
            return;
        }
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.get());
        // Both must be set before the object enters the world, because the pair filter reads them.
        r.object->setUserPointer(&r);
        r.object->setUserIndex(detail::kStandaloneCollider);
        // Without contact response Bullet still finds the contacts of a trigger but pushes nothing
        // apart.
        int flags = r.builtTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        flags |= r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        r.object->setCollisionFlags(flags);
        shapePlacement(c, s, scale, r.placedPos, r.placedRot);
        r.object->setWorldTransform(makeTransform(r.placedPos, r.placedRot));
        // Group and mask are left wide open; the Filter callback alone chooses the pairs.
        dynamics.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // A static object is only tested against moving ones; one that moves with a body is always awake.
        r.object->forceActivationState(r.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }

    // Moves a collider's own object to where its transform now puts it. The caller makes sure that
    // r.object exists. The bounds are updated here because the pass in every step covers bodies
    // alone.
    void follow(ColliderRec& r) {
        glm::vec3 pos;
        glm::quat rot;
        shapePlacement(*r.collider, r.builtShape, r.builtScale, pos, rot);
        if (pos == r.placedPos && rot == r.placedRot) return;
        r.placedPos = pos;
        r.placedRot = rot;
        r.object->setWorldTransform(makeTransform(pos, rot));
        dynamics.updateSingleAabb(r.object.get());
    }

    // Builds a body afresh from its Rigidbody and the solid colliders assigned to it. The
    // btRigidBody itself is created once and kept; its shape, pose, flags and mass are replaced
    // while it is out of the world. Colliders must be caught up first, since their built shapes
    // are used here.
    void rebuildBody(BodyRec& b) {
        takeOut(b);
        Rigidbody& rb = *b.rb;
        const Transform& t = rb.transform();
        const glm::vec3 bodyPos = t.position();
        const glm::quat bodyRot = t.rotation();
        const glm::quat inv = glm::inverse(bodyRot);
        b.parts.clear();
        b.compound = std::make_unique<btCompoundShape>(true, 0);
        for (auto& r : colliders) {
            if (r->body != &b || !r->inCompound) continue;
            glm::vec3 pos;
            glm::quat rot;
            shapePlacement(*r->collider, r->builtShape, r->builtScale, pos, rot);
            // Children are placed relative to the body: with an unrotated body at (10, 0, 0), a
            // part at (10, 2, 0) gets the offset (0, 2, 0). parts grows in step with the children,
            // which is what lets resolve() use the child index.
            b.compound->addChildShape(makeTransform(inv * (pos - bodyPos), inv * rot), r->shape.get());
            b.parts.push_back(r.get());
        }
        btCollisionShape* shape = b.parts.empty() ? static_cast<btCollisionShape*>(&b.empty) : b.compound.get();
        // Read before b.kinematic is overwritten, to tell a switch to kinematic from a mere
        // rebuild.
        const bool wasKinematic = b.kinematic && b.body;
        b.kinematic = rb.isKinematic;
        b.layer = rb.gameObject().layer();
        if (!b.body) {
            // The mass of 1 is only there to construct the body; applyProperties sets the real one
            // below.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(detail::kBodyObject);
        }
        b.body->setCollisionShape(shape);
        b.body->setWorldTransform(makeTransform(bodyPos, bodyRot));
        // Bullet derives a kinematic body's velocity from the difference between these two
        // transforms, so they start out equal.
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        // Recorded as already written, so that sync() does not take this pose for a teleport.
        b.writtenPos = bodyPos;
        b.writtenRot = bodyRot;
        int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        // The drag values are not reset, because the damping stays on the btRigidBody through a
        // rebuild.
        b.mass = -1;   // properties are set afresh
        applyProperties(b);
        dynamics.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        // Comes after addRigidBody, which may give the body the world's gravity, and after the
        // mass is set, since Bullet turns gravity into a force with it.
        applyGravity(b);
        if (b.kinematic) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            if (!wasKinematic) rb.velocity_ = rb.angularVelocity_ = glm::vec3(0);
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Frozen axes lose their saved velocity: (3, 4, 5) with position y frozen becomes (3,
            // 0, 5).
            b.body->setLinearVelocity(toBt(rb.velocity_ * detail::linearFactor(b.constraints)));
            b.body->setAngularVelocity(toBt(rb.angularVelocity_));
            // Forced, because a plain state change does not override the DISABLE_DEACTIVATION left
            // from a kinematic phase. The activate call also restarts the sleep timer.
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->activate(true);
        }
        // Triggers that ride on this body are tested afresh against the new body kind.
        for (auto& r : colliders)
            if (r->body == &b && r->object) {
                // Adding the object again makes the broadphase put its pairs through the filter,
                // which reads the new b.kinematic.
                dynamics.removeCollisionObject(r->object.get());
                dynamics.addCollisionObject(r->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
                r->object->forceActivationState(DISABLE_DEACTIVATION);
            }
        b.dirty = false;
    }

    // Passes changed Rigidbody fields on to Bullet. sync() calls this for every body that needs no
    // rebuild, so each group is compared with the values last given and skipped when equal.
    void applyProperties(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        const unsigned bits = detail::constraintBits(rb);
        if (b.mass != rb.mass || b.constraints != bits) {
            b.mass = rb.mass;
            b.constraints = bits;
            if (b.kinematic) {
                // Bullet reads a mass of 0 as immovable, which is what a kinematic body needs
                // against forces and impacts.
                b.body->setMassProps(0, btVector3(0, 0, 0));
            } else {
                // The floor keeps the inverse mass finite for a zero or negative mass. A body
                // without parts has no shape to compute inertia from and keeps m on each axis.
                const float m = std::max(rb.mass, 1e-6f);
                btVector3 inertia(m, m, m);
                if (!b.parts.empty()) b.compound->calculateLocalInertia(m, inertia);
                b.body->setMassProps(m, inertia);
            }
            b.body->setLinearFactor(toBt(detail::linearFactor(bits)));
            b.body->setAngularFactor(btVector3(bits & 8u ? 0.0f : 1.0f, bits & 16u ? 0.0f : 1.0f, bits & 32u ? 0.0f : 1.0f));
            b.body->updateInertiaTensor();
        }
        if (b.drag != rb.drag || b.angularDrag != rb.angularDrag) {
            b.drag = rb.drag;
            b.angularDrag = rb.angularDrag;
            // Bullet scales the velocity by (1 - damping)^dt; this gives 1 / (1 + drag × dt) per step.
            const float dt = Time::kFixedStep;
            // Were dt 0.02, a drag of 5 would give 1 - 1.1^-50, about 0.9915; Bullet then keeps
            // (1.1^-50)^0.02 = 1 / 1.1 of the velocity per step. Negative drag counts as 0, which
            // damps nothing.
            auto damping = [dt](float d) { return 1.0f - std::pow(1.0f + std::max(d, 0.0f) * dt, -1.0f / dt); };
            b.body->setDamping(damping(rb.drag), damping(rb.angularDrag));
        }
        // During a rebuild the body is not in the world yet, and rebuildBody applies the gravity
        // itself after adding it.
        if (b.gravity != rb.useGravity && b.inWorld) applyGravity(b);
    }

    // The flag keeps Bullet from handing the world's gravity to a body that opted out; the body's
    // own gravity must be zeroed as well, since it may hold an earlier value.
    void applyGravity(BodyRec& b) {
        b.gravity = b.rb->useGravity;
        int flags = b.body->getFlags();
        if (b.gravity) {
            b.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            b.body->setGravity(dynamics.getGravity());
        } else {
            b.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            b.body->setGravity(btVector3(0, 0, 0));
        }
    }

    // Puts a collider on the list to catch up at the next sync: its fields, transform or layer may
    // have changed, or it must be built afresh.
    void markPending(ColliderRec& r) {
        // The flag keeps a collider from being listed twice, however many changes are reported
        // before the next sync.
        if (r.pending) return;
        r.pending = true;
        pending.push_back(&r);
    }

    // Needed before a record is destroyed, or the list would keep a dangling pointer.
    void unmarkPending(ColliderRec& r) {
        if (!r.pending) return;
        pending.erase(std::find(pending.begin(), pending.end(), &r));
        r.pending = false;
    }

    // Taking everything out and adding it again is what makes the broadphase judge existing pairs
    // by the new matrix.
    void rebuildAll() {
        for (auto& r : colliders) {
            r->built = false;
            markPending(*r);
        }
        for (auto& b : bodies) b->dirty = true;
    }

    // A body enabled or disabled, or a collider's object moved under another parent: every collider
    // looks for its body again.
    void lookUpBodies() {
        bodiesChanged = false;
        for (auto& r : colliders) {
            // Stored so that catchUp can recognise a later change of parent.
            r->parent = r->collider->gameObject().parent();
            BodyRec* want = findBody(*r->collider);
            if (want == r->body) continue;
            // The old body has to drop this part, so it is taken out, and thereby marked dirty,
            // before the link to it is overwritten.
            if (r->body && r->inCompound) takeOut(*r->body);
            r->body = want;
            r->built = false;
            markPending(*r);
        }
    }

    // Brings one collider's Bullet side up to date: one on the pending list, whose fields, transform or
    // layer may have changed. Reading its transform's change count also readies the transform to tell
    // of its next change. True when it got another parent: the bodies are looked up again and it is
    // built afresh.
    bool catchUp(ColliderRec& r) {
        const std::uint64_t change = r.transform->changeCount();
        const bool moved = change != r.seenChange;
        r.seenChange = change;
        if (moved && r.transform->gameObject().parent() != r.parent) {
            r.built = false;
            markPending(r);
            // Nothing is built yet, because r.body may be the wrong one until lookUpBodies has
            // run.
            return true;
        }
        const Collider& c = *r.collider;
        // The scale is compared only when the transform has changed, which spares reading it for a
        // mere change of fields. A collider that still matches its build just has its own object
        // moved, if it has one.
        const bool changed = !r.built || c.isTrigger() != r.builtTrigger || r.transform->gameObject().layer() != r.builtLayer ||
                             c.shape() != r.builtShape || (moved && r.transform->lossyScale() != r.builtScale);
        if (changed) rebuildCollider(r);
        else if (r.object && moved) follow(r);
        return false;
    }

    // Catches up every pending collider; the rest are as they were built. A collider that got
    // another parent may move others to another body, which puts them on the list again.
    void catchUpPending() {
        while (!pending.empty()) {
            // Swapped out because catchUp and lookUpBodies may add to pending, which would disturb
            // a loop running over it.
            draining.swap(pending);
            bool reparented = false;
            for (ColliderRec* r : draining) {
                // Cleared before the call so that catchUp can queue the same collider again.
                r->pending = false;
                reparented = catchUp(*r) || reparented;
            }
            draining.clear();
            // Runs once per round, after draining is empty. It also records the new parents, so
            // the next round builds these colliders instead of reporting them again.
            if (reparented) lookUpBodies();
        }
    }

    // Brings the Bullet side up to date with the scene: before every step and every query.
    void sync() {
        // The order matters: colliders need their bodies known before they are built, and building
        // solids marks bodies dirty, so the bodies come last.
        if (bodiesChanged) lookUpBodies();
        catchUpPending();
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rb;
            if (rb.isKinematic != b->kinematic || rb.gameObject().layer() != b->layer) b->dirty = true;
            if (b->dirty) rebuildBody(*b);
            else applyProperties(*b);
            const Transform& t = rb.transform();
            const std::uint64_t change = t.changeCount();
            const bool moved = change != b->seenChange;
            b->seenChange = change;
            const glm::vec3 p = t.position();
            const glm::quat q = t.rotation();
            // A change count may rise while the body stays where it is, so the pose is compared
            // too. Poses from writeBack and rebuildBody match the written values and pass without
            // effect.
            if (moved && (p != b->writtenPos || q != b->writtenRot)) {
                // Kinematic bodies follow their transform; a dynamic one was teleported by code.
                b->writtenPos = p;
                b->writtenRot = q;
                b->body->setWorldTransform(makeTransform(p, q));
                // For a kinematic body the interpolation transform keeps the old pose, and Bullet
                // gets its velocity from the distance moved. A teleported dynamic body should gain
                // no such velocity, so both are set.
                if (!b->kinematic) {
                    b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
                    b->body->activate(true);
                }
                // Done at once, because a raycast may follow with no simulation step in between to
                // refresh the bounds.
                dynamics.updateSingleAabb(b->body.get());
            }
            if (!b->kinematic && (rb.force_ != glm::vec3(0) || rb.impulse_ != glm::vec3(0))) {
                b->body->applyCentralForce(toBt(rb.force_));
                b->body->applyCentralImpulse(toBt(rb.impulse_));
                b->body->activate(true);
            }
            // Bullet holds the force until its next step, so clearing it here stops a raycast's
            // sync and the step's sync from applying it twice. What was pushed onto a kinematic
            // body is dropped.
            rb.force_ = rb.impulse_ = glm::vec3(0);
        }
    }

    // Once a step, before the simulation advances: the sideways share of the velocity of every
    // dynamic body with a grip fades.
    void applyGrip(float step) {
        for (auto& b : bodies)
            if (!b->kinematic && b->inWorld && b->rb->sidewaysDrag > 0) applyGrip(*b, b->rb->sidewaysDrag, step);
    }

    // Splits off the velocity along the body's local x axis and shrinks only that share. With v =
    // (3, 0, 4), an unrotated body, sidewaysDrag 5 and step 0.02, slip is 3 and keep is 1 / 1.1,
    // so x falls to about 2.73 and z stays 4.
    void applyGrip(BodyRec& b, float sidewaysDrag, float step) {
        const btVector3 v = b.body->getLinearVelocity();
        const btVector3 side = b.body->getWorldTransform().getBasis().getColumn(0);
        const float slip = v.dot(side);
        if (slip == 0) return;
        const float keep = 1.0f / (1.0f + sidewaysDrag * step);
        b.body->setLinearVelocity(v - side * (slip * (1.0f - keep)));
    }

    // Copies simulated poses into the transforms of awake dynamic bodies. Kinematic bodies are
    // left out because their transform is the source, not the result.
    void writeBack() {
        for (auto& b : bodies) {
            if (b->kinematic || !b->inWorld || !b->body->isActive()) continue;
            Transform& t = b->rb->transform();
            const btTransform& w = b->body->getWorldTransform();
            t.setPosition(toGlm(w.getOrigin()));
            t.setRotation(toGlm(w.getRotation()));
            // Read back from the transform instead of taken from Bullet, because sync() compares
            // exactly and a value may be rounded on its way through the transform. The change
            // count is taken last so that it includes both writes.
            b->writtenPos = t.position();
            b->writtenRot = t.rotation();
            b->seenChange = t.changeCount();
        }
    }

    // Turns Bullet's contact points into touching pairs. A pair with several close points is
    // reported several times, and touch() folds these into one contact.
    void reportContacts() {
        contacts.beginStep();
        btDispatcher* d = dynamics.getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i) {
            const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (p.getDistance() > kTouchDistance) continue;
                Collider* a = resolve(m->getBody0(), p.m_index0);
                Collider* b = resolve(m->getBody1(), p.m_index1);
                if (!a || !b || a == b) continue;
                // touch() needs the same order every step, while Bullet's may vary. Serials 7 and
                // 3 are always reported as 3, then 7.
                if (b->rec_->serial < a->rec_->serial) std::swap(a, b);
                const bool trigger = a->rec_->builtTrigger || b->rec_->builtTrigger;
                contacts.touch(*a, *b, trigger ? ContactDispatch::Kind::Trigger : ContactDispatch::Kind::Collision);
            }
        }
        // Hooks run only here, once the loop over the manifolds is done, because they may remove
        // colliders and so change that list.
        contacts.endStep();
    }

    // Bullet's pools of contact manifolds and collision algorithms. Its default of 4,096 each is
    // megabytes written through at start, a tenth of a headless start; a town's contacts fill a few
    // hundred, and past the pool Bullet takes the rest from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
        return info;
    }
    static constexpr int kPoolSize = 512;

    World& world;
    // The dynamics world keeps pointers to the four objects declared before it, so they must be
    // constructed earlier and destroyed later than it.
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    Dynamics dynamics{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    ContactDispatch contacts;
    std::vector<std::unique_ptr<ColliderRec>> colliders;   // in registration order
    std::vector<ColliderRec*> pending;                     // to catch up at the next sync
    std::vector<ColliderRec*> draining;                    // the list being caught up
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::array<std::uint32_t, 32> matrix{};
    bool bodiesChanged = false;
    std::uint64_t nextSerial = 1;
};

// ---------------------------------------------------------------- the service

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {}

// Colliders and bodies may outlive the service, so their links to it and to its records are
// cleared while those records still exist.
PhysicsWorld::~PhysicsWorld() {
    for (auto& r : impl_->colliders) {
        r->collider->gameObject().unwatch(r->collider);
        r->collider->physics_ = nullptr, r->collider->rec_ = nullptr;
    }
    for (auto& b : impl_->bodies) b->rb->physics_ = nullptr, b->rb->rec_ = nullptr;
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->dynamics.getGravity()); }

void PhysicsWorld::setGravity(const glm::vec3& g) {
    impl_->dynamics.setGravity(toBt(g));
    // Bullet hands a new world gravity to awake bodies only, so it is set here on each body that
    // uses gravity, sleeping ones included.
    for (auto& b : impl_->bodies)
        if (b->inWorld && b->gravity) b->body->setGravity(toBt(g));
}

bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }

// Both directions are set to keep the matrix symmetric, because pairAllowed looks up just one of
// them. Layers outside 0 to 31 are ignored.
void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto set = [&](int x, int y) {
        if (collide) impl_->matrix[std::size_t(x)] |= 1u << y;
        else impl_->matrix[std::size_t(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs already found by the broadphase are checked again.
    impl_->rebuildAll();
}

// Names that match no layer add nothing to the mask. Two names on layers 0 and 3 give 1 + 8 = 9.
std::uint32_t PhysicsWorld::layerMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (std::string_view n : names)
        if (const int l = world_.layerByName(n); l >= 0 && l < 32) mask |= 1u << l;
    return mask;
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

// Scene changes go in first and grip acts on the velocities about to be simulated. Poses are
// written back before the contacts are reported, so hooks see the transforms of this step.
void PhysicsWorld::physicsStep(float step) {
    impl_->sync();
    impl_->applyGrip(step);
    // With 0 substeps Bullet advances once by exactly this step, without splitting or
    // interpolating time.
    impl_->dynamics.stepSimulation(step, 0);
    impl_->writeBack();
    impl_->reportContacts();
}

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) {
    const float len = glm::length(direction);
    // Written as negations so that NaN is rejected along with zero and negative values.
    if (!(len > 0) || !(maxDistance > 0)) return std::nullopt;
    impl_->sync();
    const glm::vec3 dir = direction / len;
    const float dist = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * dist);

    struct Callback : btCollisionWorld::RayResultCallback {
        const Impl* impl = nullptr;
        std::uint32_t mask = 0;
        bool triggers = true;
        Collider* hit = nullptr;
        btVector3 normal;
        // Layers are judged hit by hit in addSingleResult, since one body can carry parts on
        // different layers.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound Bullet reports the child's index here; other shapes leave the info
            // null, and -1 tells resolve() that there is none.
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = impl->resolve(r.m_collisionObject, child);
            // Returning the unchanged fraction rejects a hit without shortening the ray, so a
            // filtered collider does not hide what lies behind it.
            if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            if (!LayerMask{mask}.contains(c->gameObject().layer())) return m_closestHitFraction;
            if (!triggers && c->isTrigger()) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit = c;
            return r.m_hitFraction;
        }
    } cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    impl_->dynamics.rayTest(from, to, cb);
    if (!cb.hit) return std::nullopt;
    RaycastHit h;
    // The fraction runs along the capped ray: 0.2 of a distance of 50 is 10 units, whatever the
    // length of the direction passed in.
    h.distance = cb.m_closestHitFraction * dist;
    h.point = origin + dir * h.distance;
    h.normal = glm::normalize(toGlm(cb.normal));
    h.collider = cb.hit;
    return h;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::add(Collider& c) {
    // Registering twice has no effect. The new collider is only queued, and Bullet learns of it at
    // the next sync.
    if (c.rec_) return;
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->transform = &c.transform();
    r->serial = impl_->nextSerial++;
    r->body = Impl::findBody(c);
    r->parent = c.gameObject().parent();
    c.rec_ = r.get();
    c.physics_ = this;
    c.gameObject().watch(&c);
    impl_->markPending(*r);
    impl_->colliders.push_back(std::move(r));
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (c.rec_) impl_->markPending(*c.rec_);
}

void PhysicsWorld::remove(Collider& c, bool withHooks) {
    if (!c.rec_) return;
    // The exits first, while everything still exists; their hooks may change the physics.
    impl_->contacts.endContactsOf(c, withHooks);
    // Read after the hooks, because one of them may already have removed this collider; the null
    // check covers that case.
    ColliderRec* r = c.rec_;
    if (!r) return;
    if (r->body && r->inCompound) {
        // The compound points at this collider's shape, which is destroyed with the record, so the
        // body must leave the world first and is rebuilt without the part.
        impl_->takeOut(*r->body);
        auto& parts = r->body->parts;
        parts.erase(std::remove(parts.begin(), parts.end(), r), parts.end());
    }
    impl_->dropObject(*r);
    impl_->unmarkPending(*r);
    c.gameObject().unwatch(&c);
    auto& list = impl_->colliders;
    // Destroys the record, so the object, the pending entry and the body's part list must have let
    // go of it by now.
    list.erase(std::find_if(list.begin(), list.end(), [r](auto& p) { return p.get() == r; }));
    c.rec_ = nullptr;
    c.physics_ = nullptr;
}

void PhysicsWorld::add(Rigidbody& b) {
    if (b.rec_) return;
    auto r = std::make_unique<BodyRec>();
    r->rb = &b;
    b.rec_ = r.get();
    b.physics_ = this;
    impl_->bodies.push_back(std::move(r));
    // Colliders on or below this object may belong to the new body, so all of them look again at
    // the next sync.
    impl_->bodiesChanged = true;
}

void PhysicsWorld::remove(Rigidbody& b) {
    BodyRec* r = b.rec_;
    if (!r) return;
    impl_->takeOut(*r);
    // The colliders let go of the record before it is destroyed. They are queued to be built as
    // static ones, unless the lookup at the next sync finds another body further up.
    for (auto& c : impl_->colliders)
        if (c->body == r) {
            c->body = nullptr;
            c->inCompound = false;
            c->built = false;
            impl_->markPending(*c);
        }
    auto& list = impl_->bodies;
    list.erase(std::find_if(list.begin(), list.end(), [r](auto& p) { return p.get() == r; }));
    b.rec_ = nullptr;
    b.physics_ = nullptr;
    impl_->bodiesChanged = true;
}

} // namespace eng
