/*
 * Looks up the rectangle beside a graphic, afresh on each call.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/ui/RectTransform.hpp"

namespace eng {

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

} // namespace eng
