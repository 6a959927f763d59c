#pragma once
#include <string>

#include "engine/scene/Ref.hpp"
#include "game/objectives/UIElement.hpp"

namespace eng {
class Image;
class Text;
}

// The bar of a placement's delay. A filled image shows the fraction as its fill amount; any other
// image is a line whose right edge is pulled in by (1 − fraction) of its full width. The optional
// text is _textFormat with "{0}" the value and, for a health bar, "{1}" the maximum, both cut to
// whole numbers. In level data the type is "PlacementProgressBar" (the engine's own easing bar is
// "ProgressBar").
class ProgressBar : public UIElement {
public:
    bool _setImageManually = false;
    eng::Ref<eng::Image> _image;
    bool _useText = false;
    eng::Ref<eng::Text> _text;
    bool _isHealthBar = false;
    std::string _textFormat = "{0}text";
    float _maxValue = 1;
    float _value = 1;
    float _width = 0;

    void SetProgress(float value, float maxValue);
    // Clears the fill and the text; a line keeps its width.
    void ResetValues();

    // The text SetProgress writes for value of maxValue.
    std::string progressText(float value, float maxValue) const;

    // Checks the designer's edits of _maxValue and _value, as the level editor does.
    void OnMaxValueChanged();
    void OnValueChanged();

protected:
    void onStart() override;
    void OnShow() override { ResetValues(); }
    void OnHide() override { ResetValues(); }

private:
    void GetProgressLineWidth();
    bool isFilled() const;
};
