#pragma once
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "game/objectives/CrewUpgrades.hpp"
#include "game/objectives/VanUpgrades.hpp"
#include "game/objectives/WeaponUpgrades.hpp"

class ObjectivesPanelManager;
class UpgradePrefab;

// The three upgrades bought with money inside the mansion, each in levels with a price per level:
//   crew    row n - 1 of `crews` takes the crew from n to n + 1 members, while n < the level's maxCrew;
//   weapon  row L - 1 of `Weapon` sets the boss's weapon damage, at weapon level L, while L <= rows;
//   van     row L - 1 of `van` sets the van's full health, at van level L, while L <= rows.
// The levels and values live in the save. The three stations show the next price, a button that is
// interactable exactly when that level can be bought now, and a maximum panel. A purchase does nothing
// unless its price row exists, the level is below its maximum and the money covers the price; the
// station buttons are only a convenience on top of that.
class UpgradesManager : public eng::Component {
public:
    enum class Kind { crew, weapon, van };

    // What a station offers now: the level reached so far, the next level's price (0 at the maximum).
    struct Offer {
        int level = 0;
        int price = 0;
        bool affordable = false;
        bool atMaximum = true;
    };

    static UpgradesManager* Instance;

    std::vector<CrewUpgrades> crews;
    std::vector<WeaponUpgrades> Weapon;
    std::vector<VanUpgrades> van;
    eng::Ref<UpgradePrefab> CrewUpgrade;
    eng::Ref<UpgradePrefab> WeaponUpgrade;
    eng::Ref<UpgradePrefab> VanUpgrade;

    void CheckAvalibailty();
    void CheckCrewUpgrade();
    void CheckWeaponUpgrade();
    void CheckVanUpgrade();

    void UpgradeCrew();
    void UpgradeWeapon();
    void UpgradeVan();

    Offer offer(Kind kind) const;
    // The price of the n-th hire (crew of n members to n + 1), or null without such a row.
    const CrewUpgrades* crewRow(int n) const;
    static const char* kindName(Kind kind);

    ~UpgradesManager() override;

protected:
    void onCreate() override { Instance = this; }
    void onStart() override;
    void onDestroy() override;

private:
    void checkUnlocks(ObjectivesPanelManager&) {}
    void showOffer(UpgradePrefab* station, const Offer& o, bool touchMaxPanelBelowMaximum);
    void bought(Kind kind, int level, int price);
};
