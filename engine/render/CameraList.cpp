/*
 * Keeps cameras in the order added; adding twice or removing an absent one changes nothing.
 */
#include "engine/render/CameraList.hpp"

#include <algorithm>

namespace eng {

void CameraList::add(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void CameraList::remove(Camera* c) { std::erase(cameras_, c); }

} // namespace eng
