/*
 * Holds an animation's named parameters and layer weights in two maps that the setters write and
 * the getters read. A setter stamps the entry with its own kind and the getters check that stamp,
 * so a name has one kind at a time and a mismatched read gives the default. Reading adds no entry;
 * setting or resetting an absent name creates it.
 */
#include "engine/animation/Animator.hpp"

#include "engine/scene/Codec.hpp"

namespace eng {

const Animator::Parameter* Animator::find(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::setBool(const std::string& name, bool value) {
    Parameter& p = params_[name];
    p.kind = Kind::Bool;
    p.b = value;
}

bool Animator::getBool(const std::string& name) const {
    const Parameter* p = find(name);
    // A pending trigger reads as true here too, and stays pending.
    return p && (p->kind == Kind::Bool || p->kind == Kind::Trigger) && p->b;
}

void Animator::setInteger(const std::string& name, int value) {
    Parameter& p = params_[name];
    p.kind = Kind::Int;
    p.i = value;
}

int Animator::getInteger(const std::string& name) const {
    const Parameter* p = find(name);
    return p && p->kind == Kind::Int ? p->i : 0;
}

void Animator::setFloat(const std::string& name, float value) {
    Parameter& p = params_[name];
    // The last setter decides the kind: setInteger("a", 3) then setFloat("a", 2) makes
    // getInteger("a") return 0, though i still holds 3.
    p.kind = Kind::Float;
    p.f = value;
}

float Animator::getFloat(const std::string& name) const {
    const Parameter* p = find(name);
    return p && p->kind == Kind::Float ? p->f : 0.0f;
}

void Animator::setTrigger(const std::string& name) {
    Parameter& p = params_[name];
    p.kind = Kind::Trigger;
    p.b = true;
}

void Animator::resetTrigger(const std::string& name) {
    Parameter& p = params_[name];
    p.kind = Kind::Trigger;
    p.b = false;
}

bool Animator::isTriggerSet(const std::string& name) const {
    const Parameter* p = find(name);
    return p && p->kind == Kind::Trigger && p->b;
}

bool Animator::consumeTrigger(const std::string& name) {
    auto it = params_.find(name);
    if (it == params_.end() || it->second.kind != Kind::Trigger || !it->second.b) return false;
    // The entry stays, unset, so a second call returns false until setTrigger runs again.
    it->second.b = false;
    return true;
}

void Animator::setLayerWeight(int layer, float weight) { weights_[layer] = weight; }

float Animator::getLayerWeight(int layer) const {
    auto it = weights_.find(layer);
    // A stored weight wins even on layer 0, so setLayerWeight(0, 0) does silence the base layer's
    // default of 1.
    if (it != weights_.end()) return it->second;
    return layer == 0 ? 1.0f : 0.0f;
}

void Animator::onDisable() {
    if (keepStateOnDisable) return;
    // Pending triggers go too, so none set before the disable can fire afterwards.
    params_.clear();
    weights_.clear();
}

} // namespace eng

GETAWAY_COMPONENT_NAMED(eng::Animator, "Animator", field("controller", &eng::Animator::controller),
                        field("speed", &eng::Animator::speed, range(0, 100)),
                        field("keepStateOnDisable", &eng::Animator::keepStateOnDisable),
                        op("SetTrigger", &eng::Animator::setTrigger), op("ResetTrigger", &eng::Animator::resetTrigger));
