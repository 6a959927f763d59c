#pragma once
#include "engine/scene/Codec.hpp"
#include "engine/scene/Component.hpp"

// The boss's own layer of the HUD: the chasing stars, shown while a police chase is on, and the
// bonus popup when a rival gang is wiped out.
class PlayerCanvas : public eng::Component {
public:
    static PlayerCanvas* instance;

    eng::Ref<eng::GameObject> ChasingStars;
    eng::TemplateRef DeadEnemiesPopup;

    static constexpr float kGangBonus = 50;
    static constexpr float kPopupSeconds = 1;

    // Pays the bonus for a wiped-out gang and shows the popup for a second.
    void RunDeadEnemiesPopup();

    ~PlayerCanvas() override;

protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onLateFrame() override;
    void onDestroy() override;

private:
    bool starsShown() const;
    bool _starsWereShown = false;
    void milestone(const char* event);
};
