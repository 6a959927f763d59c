#include "game/state/SaveManager.hpp"

#include "engine/scene/World.hpp"
#include "engine/services/Storage.hpp"
#include "game/state/GameManager.hpp"

SaveManager* SaveManager::instance = nullptr;

namespace {

// A name read from a file decides where later saves go: it must stay a plain file name inside the
// data directory.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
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
    Load();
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
        if (!world().service<eng::Storage>().write(fileName(), activeSave.toXml(), &error))
            world().log().write("Save: " + error);
    }
    if (!hasLoaded) Load();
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
            log.write("Save: " + filePath().string() + " is unreadable (" + error + "); kept as " + *aside +
                      ", starting from the scene's values");
        } else {
            fileBlocked_ = true;
            log.write("Save: " + filePath().string() + " is unreadable (" + error + ") and " + why +
                      "; playing from the scene's values without saving");
        }
        return false;
    }
    if (!isPlainName(read->saveName)) {
        log.write("Save: the file names its save \"" + read->saveName + "\", which is no plain file name; keeping \"" +
                  activeSave.saveName + "\"");
        read->saveName = activeSave.saveName;
    }
    activeSave = std::move(*read);
    keepUsableValues();
    return true;
}

void SaveManager::keepUsableValues() {
    // Values that would index lists out of range later take the nearest usable one.
    auto& p = activeSave.playerSaveData;
    struct Floor {
        const char* name;
        int* value;
        int least;
    };
    const Floor floors[] = {
        {"levelNo", &p.levelNo, 1},
        {"CurrentCrewNumber", &p.CurrentCrewNumber, 1},
        {"CurrentWeaponDamageLevel", &p.CurrentWeaponDamageLevel, 1},
        {"CurrentVanHealthLevel", &p.CurrentVanHealthLevel, 1},
        {"objectiveCompleted", &p.objectiveCompleted, 0},
        {"objectiveNumber", &p.objectiveNumber, 0},
        {"objectiveMaxNumber", &p.objectiveMaxNumber, 0},
    };
    for (const auto& f : floors) {
        if (*f.value >= f.least) continue;
        world().log().write("Save: " + std::string(f.name) + " " + std::to_string(*f.value) + " in the file is out of range; using " +
                            std::to_string(f.least));
        *f.value = f.least;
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
