#pragma once
// The game as shipped (the built-in level data), in a data directory of its own, optionally driven
// by an input script, for end-to-end tests.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.hpp"
#include "app/InputScript.hpp"
#include "engine/input/Input.hpp"
#include "app/report/ReportSection.hpp"
#include "tests/game/state/StateWorld.hpp"

class ShippedGame {
public:
    ShippedGame() { std::filesystem::create_directories(dataDir()); }

    std::filesystem::path dataDir() const { return dir_.path() / "data"; }
    void setScript(const std::string& jsonLines) {
        const auto path = dir_.path() / "script.jsonl";
        std::ofstream(path) << jsonLines;
        options_.inputScript = path.string();
    }
    Options& options() { return options_; }   // before start(): --scene, --capture and the like
    // Starts the first scene (or the one chosen), ending a run started before; false (with the reason
    // in error()) when the session cannot be made.
    bool start() {
        options_.headless = true;
        options_.dataDir = dataDir().string();
        session_.reset();   // a second run: the first one's singletons go before the next one's arrive
        session_ = GameSession::create(options_, error_);
        return session_ != nullptr;
    }
    void stop() { session_.reset(); }   // ends the run, as quitting the program would
    // More input, decided on after what the report showed (a tap on a panel that has come up):
    // input-script lines, `t` in seconds since the start, fed as they fall due in later runs.
    void addInput(const std::string& jsonLines) { later_ = InputScript::parse(jsonLines, "later input"); }
    const std::string& error() const { return error_; }
    GameSession& session() { return *session_; }

    // Runs frames of 1/60 s until t seconds have passed since the start, then reports.
    nlohmann::json runUntil(double t) {
        auto& world = session_->world();
        while (world.time().unscaledTime < t - 1e-6) {
            if (later_) later_->feed(world.service<eng::Input>(), world.time().unscaledTime + 1.0 / 60);
            session_->frame(1.0f / 60);
        }
        return buildReport(*session_);
    }

private:
    state_test::TempDir dir_;
    Options options_;
    std::string error_;
    std::unique_ptr<GameSession> session_;
    std::optional<InputScript> later_;
};
