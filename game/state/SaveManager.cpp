#include "game/state/SaveManager.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/World.hpp"
#include "engine/services/Storage.hpp"
#include "game/state/GameManager.hpp"

SaveManager* SaveManager::instance = nullptr;

namespace {

// Counters the game can count on from there: the level counters grow by at most five a win, so a
// million leaves room for any run, and the level's place in its group of five is 1 to 5.
constexpr int kMaxCount = 1000000;
// The most money the HUD shows in its short form, "999.9T": every amount up to it is the player's and
// is kept; past it the text would outgrow the money panel.
constexpr float kMaxMoney = 999.9e12f;
// No upgrade comes near a billion of health or damage; past it a fight ends the same, and the cap
// keeps the sums made with them finite.
constexpr float kMaxStrength = 1e9f;

// A name from the file, as a log line can show it: control characters escaped, and long ones cut.
std::string shown(const std::string& name) {
    std::string out;
    for (unsigned char c : name.substr(0, 64)) {
        if (c < 0x20 || c == 0x7f) {
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    if (name.size() > 64) out += "...";
    return out;
}

} // namespace

SaveManager::~SaveManager() {
    if (instance == this) instance = nullptr;
}

void SaveManager::onCreate() {
    world().keepAcrossLoads(&gameObject());
    if (instance) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
}

void SaveManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void SaveManager::onStart() {
    if (instance != this) return;   // a copy on its way out
    clearInterruptedSaves();
    Load();
}

// A kill between writing a save's temporary file and renaming it over the save leaves the temporary
// file behind, never read again. Only our save's own ones go, and only those too old to belong to a
// save in progress; the save itself is never among them.
void SaveManager::clearInterruptedSaves() {
    const std::string target = fileName();
    const auto removed =
        world().service<eng::Storage>().removeStaleTemporaries([&](std::string_view name) { return name == target; });
    if (!removed.empty())
        world().log().write("Save: removed " + std::to_string(removed.size()) + " temporary file(s) of interrupted saves (" +
                            removed.front() + (removed.size() > 1 ? ", ..." : "") + ")");
}

std::filesystem::path SaveManager::filePath() const { return world().service<eng::Storage>().pathOf(fileName()); }

void SaveManager::Save() {
    // Before the file has been read, a write would replace the player's progress with the scene's
    // values (a money change or a setting switched in some start hook before ours): read it instead.
    if (!hasLoaded && !creatingFile_ && !fileBlocked_ && world().service<eng::Storage>().exists(fileName())) {
        Load();
        return;
    }
    GameManager* gm = GameManager::instance;
    if (!(gm && gm->saveDisabled) && !fileBlocked_) {
        copyFromGameManager();
        std::string error;
        noteWrite(world().service<eng::Storage>().write(fileName(), activeSave.toXml(), &error), error);
    }
    if (!hasLoaded) Load();
}

void SaveManager::noteWrite(bool ok, const std::string& error) {
    // Saves come with every change of progress: one line when saving stops working, one when it works again.
    if (!ok) {
        lastError_ = error;
        if (std::exchange(writable_, false))
            world().log().write("Save: " + error + "; the progress stays in memory and each later save tries again");
    } else if (!std::exchange(writable_, true)) {
        world().log().write("Save: writing " + filePath().string() + " works again");
    }
}

void SaveManager::Load() {
    auto& storage = world().service<eng::Storage>();
    if (!storage.exists(fileName())) {
        if (!creatingFile_) {
            // The save writes the scene's record with GameManager's values, then loads it back.
            creatingFile_ = true;
            Save();
            creatingFile_ = false;
            return;
        }
        // That save wrote nothing (saving disabled, or the disk refused): go on with the record in
        // memory, as a written and read-back file would have given it.
        startFromScene();
        return;
    }
    if (!readFile()) {
        // The unreadable file is out of the way now (or blocked): start as on a first run.
        if (fileBlocked_) startFromScene();
        else Load();
        return;
    }
    loadStep();
}

bool SaveManager::readFile() {
    auto& storage = world().service<eng::Storage>();
    auto& log = world().log();
    std::string error;
    std::optional<SaveData> read;
    if (auto bytes = storage.read(fileName(), &error)) read = SaveData::fromXml(*bytes, error);
    if (!read) {
        std::string why;
        if (auto aside = storage.moveAside(fileName(), "unreadable", &why)) {
            movedAside_ = *aside;
            log.write("Save: " + filePath().string() + " is unreadable (" + error + "); kept as " + *aside +
                      ", starting from the scene's values");
        } else {
            lastError_ = why;
            writable_ = false;
            fileBlocked_ = true;
            log.write("Save: " + filePath().string() + " is unreadable (" + error + ") and " + why +
                      "; playing from the scene's values without saving");
        }
        return false;
    }
    // The scene's name always: a start reads the scene's file, so saves that went elsewhere would be
    // lost to the next run.
    if (read->saveName != activeSave.saveName) {
        const std::string why = SaveData::nameProblem(read->saveName);
        log.write("Save: the file names its save \"" + shown(read->saveName) + "\"" +
                  (why.empty() ? "" : ", which is no plain file name (" + why + ")") + "; saves stay in " + fileName());
        read->saveName = activeSave.saveName;
    }
    const PlayerSaveData fresh = activeSave.playerSaveData;
    activeSave = std::move(*read);
    keepUsableValues(fresh);
    return true;
}

void SaveManager::keepUsableValues(const PlayerSaveData& fresh) {
    // Values that would index lists out of range or overflow as they count up take the nearest usable one.
    auto& p = activeSave.playerSaveData;
    struct Range {
        const char* name;
        int* value;
        int least, most;
    };
    const Range ranges[] = {
        {"levelNo", &p.levelNo, 1, kMaxCount},
        {"levelNoText", &p.levelNoText, 1, kMaxCount},
        {"groupLevel", &p.groupLevel, 1, kMaxCount},
        {"specialLevel", &p.specialLevel, 1, 5},
        {"CurrentCrewNumber", &p.CurrentCrewNumber, 1, kMaxCount},
        {"CurrentWeaponDamageLevel", &p.CurrentWeaponDamageLevel, 1, kMaxCount},
        {"CurrentVanHealthLevel", &p.CurrentVanHealthLevel, 1, kMaxCount},
        {"objectiveCompleted", &p.objectiveCompleted, 0, kMaxCount},
        {"objectiveNumber", &p.objectiveNumber, 0, kMaxCount},
        {"objectiveMaxNumber", &p.objectiveMaxNumber, 0, kMaxCount},
    };
    for (const auto& r : ranges) {
        const int usable = std::clamp(*r.value, r.least, r.most);
        if (usable == *r.value) continue;
        world().log().write("Save: " + std::string(r.name) + " " + std::to_string(*r.value) + " in the file is out of range; using " +
                            std::to_string(usable));
        *r.value = usable;
    }
    // An amount that is no number is damaged and takes the value a new save starts from: NaN money or
    // health would stay NaN for good. So does health or damage of none: a van without health is
    // wrecked at the start and weapons without damage never end a fight. Any other amount is the
    // player's: past the most the game uses it is capped, never reset.
    struct Amount {
        const char* name;
        float* value;
        float fresh;
        float most;      // capped to -most ... most
        bool positive;   // health and damage: 0 or less is none
    };
    const Amount amounts[] = {
        {"PlayerWeaponDamage", &p.PlayerWeaponDamage, fresh.PlayerWeaponDamage, kMaxStrength, true},
        {"VanHealth", &p.VanHealth, fresh.VanHealth, kMaxStrength, true},
        {"currency", &p.currency, fresh.currency, kMaxMoney, false},
    };
    for (const auto& a : amounts) {
        const float v = *a.value;
        const bool damaged = !std::isfinite(v) || (a.positive && v <= 0);
        const float usable = damaged ? a.fresh : std::clamp(v, -a.most, a.most);
        if (!damaged && usable == v) continue;
        world().log().write("Save: " + std::string(a.name) + " " + SaveData::formatFloat(v) + " in the file is out of range; using " +
                            SaveData::formatFloat(usable));
        *a.value = usable;
    }
}

void SaveManager::copyFromGameManager() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    auto& p = activeSave.playerSaveData;
    p.isSoundOn = gm->isSoundOn;
    p.isHapticOn = gm->isHapticOn;
    p.levelNo = gm->levelNo;
    p.levelNoText = gm->levelNoText;
    p.groupLevel = gm->groupLevel;
    p.specialLevel = gm->specialLevel;
    p.currency = gm->currency;
}

void SaveManager::startFromScene() {
    copyFromGameManager();
    loadStep();
}

void SaveManager::loadStep() {
    if (GameManager* gm = GameManager::instance) {
        const auto& p = activeSave.playerSaveData;
        gm->IsSoundOn(p.isSoundOn);
        gm->IsHapticOn(p.isHapticOn);
        gm->levelNo = p.levelNo;
        gm->levelNoText = p.levelNoText;
        gm->groupLevel = p.groupLevel;
        gm->specialLevel = p.specialLevel;
        gm->currency = p.currency;
    }
    hasLoaded = true;
}

void SaveManager::DeleteSaveData() { world().service<eng::Storage>().remove(fileName()); }

GETAWAY_COMPONENT(SaveManager, field("activeSave", &SaveManager::activeSave));
