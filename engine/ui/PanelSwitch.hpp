#pragma once
#include "engine/scene/Component.hpp"

namespace eng {

// Shows and hides its own object from scene events, for buttons that open and close panels:
//   "onClick": [{"ref": "HUD/Settings", "call": "Show"}]
// The calls reach it while its object is inactive.
class PanelSwitch : public Component {
public:
    void Show() { gameObject().setActive(true); }
    void Hide() { gameObject().setActive(false); }
    void Toggle() { gameObject().setActive(!gameObject().activeSelf()); }
    void SetActive(bool on) { gameObject().setActive(on); }
};

} // namespace eng
