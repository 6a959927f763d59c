#include "app/GameSession.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/report/ReportSection.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/ContentStore.hpp"
#include "engine/services/Analytics.hpp"
#include "engine/services/DataDirLock.hpp"
#include "engine/services/Haptics.hpp"
#include "engine/services/Screen.hpp"
#include "engine/services/Storage.hpp"
#include "game/state/GameManager.hpp"
#include "game/state/SaveManager.hpp"

namespace {
// Only the difference between two readings means anything: the steady clock has no fixed starting
// point, but it does not jump when the system time is changed.
double clockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

std::string resolveDataDir(const std::string& given) {
    if (!given.empty()) return given;
    // A variable that is set but empty counts as unset, here and for HOME; otherwise the path
    // would become "/getaway-crew" at the root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/getaway-crew";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/getaway-crew";
    return "getaway-crew-data";
}

std::unique_ptr<GameSession> GameSession::create(const Options& options, std::string& error, ExitCode* exitCode) {
    if (exitCode) *exitCode = kExitBadInput;
    std::unique_ptr<GameSession> s(new GameSession());
    s->options_ = options;
    s->startClock_ = clockSeconds();
    try {
        auto store = options.contentDir.empty() ? eng::ContentStore::builtin() : eng::ContentStore::folder(options.contentDir);
        s->content_ = eng::Content::load(*store);
    } catch (const eng::ContentError& e) {
        error = std::string("bad level data:\n") + e.what();
        return nullptr;
    }
    if (s->content_->firstScene().empty() || !s->content_->scene(s->content_->firstScene())) {
        error = "bad level data: project.json names no first scene (\"firstScene\")";
        return nullptr;
    }
    const std::string scene = options.scene.empty() ? s->content_->firstScene() : options.scene;
    if (!s->content_->scene(scene)) {
        error = "bad arguments: --scene " + scene + ": the level data has no such scene";
        return nullptr;
    }
    if (!options.inputScript.empty()) {
        try {
            s->script_ = InputScript::load(options.inputScript);
        } catch (const std::exception& e) {
            error = std::string("bad input script: ") + e.what();
            return nullptr;
        }
    }
    if (options.autopilot) s->autopilot_.emplace();
    // State lines go to standard output; the log stays on standard error.
    if (options.remote) s->remote_.emplace(0, stdout, options.remoteEvery);
    s->dataDir_ = resolveDataDir(options.dataDir);
    // Before anything in the folder is read or tidied: a second program stops here, so that it
    // neither undoes the other's saves nor touches a save it is writing.
    // A folder that refuses the lock file refuses every save too: the game plays on unlocked, as on a
    // full disk, and the report and the exit code say that the progress was not kept.
    bool unwritable = false;
    s->dataDirLock_ = eng::DataDirLock::acquire(s->dataDir_, error, &unwritable);
    if (!s->dataDirLock_ && !unwritable) {
        if (exitCode) *exitCode = kExitRunFailure;
        return nullptr;
    }
    const std::string lockRefused = s->dataDirLock_ ? std::string() : error;
    error.clear();
    eng::WorldConfig config;
    config.seed = options.seed;
    config.content = s->content_;
    s->world_ = std::make_unique<eng::World>(config);
    s->world_->log().setEcho(true);
    if (!lockRefused.empty()) s->world_->log().write("Data directory: " + lockRefused + "; it is not locked and nothing can be saved there");
    s->world_->service<eng::Input>();   // first, so that input is in place before anything reads it
    if (!s->world_->service<eng::Storage>().setDataDir(s->dataDir_, &error)) {
        if (exitCode) *exitCode = kExitRunFailure;
        return nullptr;
    }
    s->world_->service<eng::Analytics>().setSink(
        eng::Analytics::appendJsonLines(std::filesystem::path(s->dataDir_) / "analytics.jsonl", s->world_->log()));
    // The window replaces this with a game-controller rumble when it opens.
    s->world_->service<eng::Haptics>().setBackend(std::make_shared<eng::SilentHaptics>());
    s->world_->service<eng::Screen>().setSize(options.screenWidth, options.screenHeight);
    s->world_->loadSceneNow(scene);
    // Before the first frame, when the level's start hooks read it.
    if (options.capture && GameManager::instance) GameManager::instance->isCapturing = true;
    return s;
}

void GameSession::frame(float dt) {
    auto& input = world_->service<eng::Input>();
    if (autopilot_) autopilot_->beforeFrame(*world_, dt);
    if (script_) script_->feed(input, world_->time().unscaledTime + dt);
    if (remote_) remote_->beforeFrame(input);
    world_->frame(dt);
    if (remote_ && remote_->frameDone()) remote_->writeState(buildReport(*this));
}

double GameSession::realSeconds() const { return clockSeconds() - startClock_; }

bool GameSession::progressSaved() const { return !SaveManager::instance || SaveManager::instance->writable(); }
