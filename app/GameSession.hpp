#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/InputScript.hpp"
#include "app/RemoteLink.hpp"
#include "app/autopilot/Autopilot.hpp"
#include "app/Options.hpp"
#include "engine/scene/Content.hpp"
#include "engine/scene/World.hpp"
#include "engine/services/DataDirLock.hpp"

// The program's exit codes.
enum ExitCode : int {
    kExitDone = 0,
    kExitRunFailure = 1,   // something the run needed failed: no display, a file that cannot be written
    kExitBadInput = 2,     // bad arguments, level data or input script
    kExitNotSaved = 3,     // the run went to its end, but its latest progress could not be saved
};

// One run of the game, in either mode: the level data, the world with its services, the input
// script. The window and the headless runner both step it one frame at a time.
class GameSession {
public:
    // Loads the level data and the input script, locks the data directory and starts the first
    // scene. On bad content or a bad script, or a data directory that cannot be made or that another
    // program plays from: null, with the message in `error` and, when `exitCode` is given,
    // kExitBadInput or kExitRunFailure there.
    static std::unique_ptr<GameSession> create(const Options& options, std::string& error, ExitCode* exitCode = nullptr);

    void frame(float dt);   // the autopilot's and due scripted input, then one frame of the world
    eng::World& world() { return *world_; }
    const Options& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }
    double realSeconds() const;   // wall-clock seconds since the session started
    const Autopilot* autopilot() const { return autopilot_ ? &*autopilot_ : nullptr; }
    const RemoteLink* remote() const { return remote_ ? &*remote_ : nullptr; }
    // The last save of the progress reached the disk (true too when the game saves nothing).
    bool progressSaved() const;

private:
    GameSession() = default;

    Options options_;
    // Declared before the world, so held until the world's last save is written.
    std::unique_ptr<eng::DataDirLock> dataDirLock_;
    std::shared_ptr<const eng::Content> content_;
    std::unique_ptr<eng::World> world_;
    std::optional<InputScript> script_;
    std::optional<Autopilot> autopilot_;
    std::optional<RemoteLink> remote_;
    std::string dataDir_;
    double startClock_ = 0;
};

// The data directory: the one given, else $XDG_DATA_HOME/getaway-crew, else ~/.local/share/getaway-crew.
std::string resolveDataDir(const std::string& given);
