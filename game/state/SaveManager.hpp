#pragma once
#include <filesystem>
#include <string>

#include "engine/scene/Component.hpp"
#include "game/state/SaveData.hpp"

// Keeps the player's progress in <data directory>/<saveName>.save. The file is read once, in the
// start hook (made first from the scene's values when it is missing), and rewritten in full, atomically,
// by every Save(). Between those moments activeSave is the truth: components read and change
// activeSave.playerSaveData in place, then call Save(). Persistent like GameManager; the copy in a
// reloaded scene removes itself.
//
// Place it before any component that reads the record in its own start hook: start hooks run in
// creation order.
class SaveManager : public eng::Component {
public:
    static SaveManager* instance;

    bool hasLoaded = false;   // true once loading has ended, whatever it found; never cleared
    SaveData activeSave;      // scene-set: the save's name and the values a new save starts from

    void Save();              // writes the file unless GameManager::saveDisabled; loads first time
    void Load();
    void DeleteSaveData();    // the record in memory stays, so the next save writes the file again

    std::string fileName() const { return activeSave.saveName + ".save"; }
    std::filesystem::path filePath() const;

    // How saving goes, for the report: whether the last write worked, the reason of the last failure
    // ("" while none happened), and the name of a file moved aside as unreadable ("" when none was).
    bool writable() const { return writable_; }
    const std::string& lastError() const { return lastError_; }
    const std::string& movedAside() const { return movedAside_; }

    ~SaveManager() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void clearInterruptedSaves();
    void copyFromGameManager();
    void startFromScene();
    void loadStep();
    bool readFile();
    void keepUsableValues(const PlayerSaveData& fresh);
    void noteWrite(bool ok, const std::string& error);

    bool creatingFile_ = false;   // inside the Save() that Load() runs for a missing file
    bool fileBlocked_ = false;    // an unreadable file could not be moved aside: never write over it
    bool writable_ = true;
    std::string lastError_;
    std::string movedAside_;
};
