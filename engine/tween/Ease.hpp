#pragma once

namespace eng {

// How a tween's progress runs from 0 to 1 over its duration.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, OutBack };

// The eased value of a linear progress t in [0, 1]; 0 at 0 and 1 at 1 for every ease.
float easeValue(Ease e, float t);

} // namespace eng
