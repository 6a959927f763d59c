#pragma once
#include "engine/scene/Color.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

class RectTransform;

// A widget that draws something in its object's RectTransform: an Image or a Text. Graphics are
// what the pointer hits: an enabled graphic with raycastTarget on an active object, not behind a
// canvas group that lets the pointer through.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
};

} // namespace eng
