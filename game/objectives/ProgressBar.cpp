/*
 * Draws a value out of a maximum as an image and an optional text. SetProgress does the drawing
 * for callers such as a placement's delay and for the bar's own _value and _maxValue. A filled
 * image takes the fraction directly, while a line needs its full width, measured once into _width
 * and used for each later offset.
 */
#include "game/objectives/ProgressBar.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/scene/Codec.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace {

// A float cut toward zero to a 32-bit integer; what cannot be one (NaN, out of range) reads 0.
int truncated(float v) {
    // Converting a float outside int's range is undefined in C++, so the range is tested first.
    // The upper bound is excluded because 2147483648 is one more than an int holds, while
    // -2147483648 still fits.
    if (!std::isfinite(v) || v >= 2147483648.0f || v < -2147483648.0f) return 0;
    return int(v);
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as that would match at every position.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

// Only a line is measured and drawn here; a filled image keeps its fill until SetProgress or
// ResetValues is called.
void ProgressBar::onStart() {
    if (!_setImageManually) _image.reset(gameObject().getComponent<eng::Image>());
    if (_image && !isFilled()) GetProgressLineWidth();
}

bool ProgressBar::isFilled() const { return _image && _image->type == eng::Image::Type::Filled; }

void ProgressBar::GetProgressLineWidth() {
    eng::RectTransform* rect = _image ? _image->rectTransform() : nullptr;
    if (!rect) return;
    // The right edge goes back to its full extent before measuring; otherwise a line already
    // pulled in would be taken as the full width.
    rect->setOffsetMax({0, 0});
    _width = rect->size().x;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    _value = std::clamp(_value, 0.0f, std::max(0.0f, _maxValue));
    SetProgress(_value, _maxValue);
}

// Draws the arguments without storing them in _value or _maxValue. Without an image the text is
// not updated either.
void ProgressBar::SetProgress(float value, float maxValue) {
    if (!_image) return;
    const float fraction = (1.0f / maxValue) * value;
    if (isFilled()) {
        _image->fillAmount = fraction;
    } else if (eng::RectTransform* rect = _image->rectTransform()) {
        // Covers a line drawn before onStart has measured it.
        if (_width == 0) _width = rect->size().x;
        rect->setOffsetMax({-(_width - fraction * _width), 0});
    }
    if (_text) _text->text = progressText(value, maxValue);
}

// With "{0}/{1}", 3.7 of 5 gives "3/5" on a health bar; on any other bar "{1}" stays in the text
// as written. With _useText off the result is empty, so SetProgress blanks the text.
std::string ProgressBar::progressText(float value, float maxValue) const {
    if (!_useText) return {};
    std::string text = replaceAll(_textFormat, "{0}", std::to_string(truncated(value)));
    if (_isHealthBar) text = replaceAll(text, "{1}", std::to_string(truncated(maxValue)));
    return text;
}

void ProgressBar::ResetValues() {
    if (_image) _image->fillAmount = 0;
    if (_text) _text->text.clear();
}

// The maximum is bounded first, so that _value is then cut to the final limit: a value of 8
// becomes 5 when the maximum drops to 5. Raising the maximum leaves the value alone.
void ProgressBar::OnMaxValueChanged() {
    // The largest 32-bit integer, as single precision reads it.
    constexpr float kLargest = float(INT_MAX);
    _maxValue = _maxValue < 0 ? 0 : std::min(_maxValue, kLargest);
    if (_value > _maxValue) _value = _maxValue;
    SetProgress(_value, _maxValue);
}

void ProgressBar::OnValueChanged() {
    _value = std::clamp(_value, 0.0f, _maxValue);
    SetProgress(_value, _maxValue);
}

// _width is left out because it is measured from the image at run time.
GETAWAY_COMPONENT_NAMED(ProgressBar, "PlacementProgressBar",
    field("_canvasGroup", &ProgressBar::_canvasGroup),
    field("_setImageManually", &ProgressBar::_setImageManually),
    field("_image", &ProgressBar::_image),
    field("_useText", &ProgressBar::_useText),
    field("_text", &ProgressBar::_text),
    field("_isHealthBar", &ProgressBar::_isHealthBar),
    field("_textFormat", &ProgressBar::_textFormat),
    field("_maxValue", &ProgressBar::_maxValue, range(0.01, 1e9)),
    field("_value", &ProgressBar::_value, range(0, 1e9)),
    op("ShowElement", &ProgressBar::ShowElement),
    op("HideElement", &ProgressBar::HideElement),
    op("ResetValues", &ProgressBar::ResetValues));
