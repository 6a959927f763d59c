#pragma once
#include <vector>

namespace eng {

class Graphic;
class World;

// Every graphic that is drawn, in drawing order (the last is on top): root canvases by sortingOrder
// (ties in scene order), each walked depth first, parent before children, children in order. Inactive
// objects and disabled graphics are left out; canvas-group alpha is not looked at here.
std::vector<Graphic*> graphicsInDrawOrder(World& world);

} // namespace eng
