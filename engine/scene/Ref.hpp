#pragma once
#include <memory>
#include <type_traits>

namespace eng {

class GameObject;
class Component;
class Transform;

// Shared between an engine object and every Ref to it; cleared when the object is destroyed, so a
// Ref reads as null afterwards instead of dangling.
struct LifeToken {
    bool alive = true;
};

std::shared_ptr<LifeToken> lifeTokenOf(const GameObject* o);
std::shared_ptr<LifeToken> lifeTokenOf(const Component* c);
std::shared_ptr<LifeToken> lifeTokenOf(const Transform* t);

// A reference to a scene object, a component or a transform: null when empty or once its target is
// destroyed. Level data sets them by path ({"ref": "Van/Door"}).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.ptrUnchecked()), token_(o.token()) {}

    void reset(T* p = nullptr) {
        ptr_ = p;
        token_ = p ? lifeTokenOf(p) : nullptr;
    }
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    // Takes T*, not const T*: comparing with a T* is then an exact match, which clang would otherwise
    // rank with the built-in comparison after the conversion above and refuse as ambiguous.
    bool operator==(T* p) const { return get() == p; }

    T* ptrUnchecked() const { return ptr_; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

} // namespace eng
