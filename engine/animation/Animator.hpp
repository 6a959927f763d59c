#pragma once
#include <map>
#include <string>

#include "engine/scene/Component.hpp"

namespace eng {

// The parameters of a character's (or a prop's) animation: named bool, integer, float and trigger
// parameters and layer weights by layer number. It plays nothing itself: the renderer poses the model
// from what is set here, and tests read it back.
//
// A parameter comes into being when it is first set; reading one never set gives false or 0. A
// trigger stays set until it is consumed (by the renderer when it starts the animation, or by a test)
// or reset. Layer 0 weighs 1 and other layers 0 until set. Like a state machine that restarts, an
// animator forgets its parameters and weights when it is disabled or its object deactivated, unless
// `keepStateOnDisable` is set.
class Animator : public Component {
public:
    enum class Kind { Bool, Int, Float, Trigger };
    struct Parameter {
        Kind kind = Kind::Bool;
        bool b = false;   // also whether a trigger is set
        int i = 0;
        float f = 0;
    };

    std::string controller;           // what the renderer animates: the kind of figure or prop
    float speed = 1;                  // playback speed for the renderer
    bool keepStateOnDisable = false;

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;

    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool isTriggerSet(const std::string& name) const;
    // True (and the trigger cleared) when the trigger was set.
    bool consumeTrigger(const std::string& name);

    void setLayerWeight(int layer, float weight);
    float getLayerWeight(int layer) const;

    // Everything set, for the renderer and for checks; sorted by name and by layer.
    const std::map<std::string, Parameter>& parameters() const { return params_; }
    const std::map<int, float>& layerWeights() const { return weights_; }

protected:
    void onDisable() override;

private:
    const Parameter* find(const std::string& name) const;
    std::map<std::string, Parameter> params_;
    std::map<int, float> weights_;
};

} // namespace eng
