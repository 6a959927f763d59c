#pragma once
// Switches the process's number formatting to a locale with a decimal comma (German) for the life of
// the object. Machines without that locale installed get one compiled from the system's locale
// sources into a temporary folder. ok() is false when neither works.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace state_test {

class CommaLocale {
public:
    CommaLocale() {
        if (const char* now = std::setlocale(LC_NUMERIC, nullptr)) previous_ = now;
        ok_ = tryLocale() || (buildLocale() && tryLocale());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool ok() const { return ok_; }

private:
    static bool tryLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) return true;
        return false;
    }
    static bool buildLocale() {
        const auto root = std::filesystem::temp_directory_path() / "getaway-test-locales";
        const auto target = root / "de_DE.UTF-8";
        if (!std::filesystem::exists(target)) {
            // Built beside the target and renamed, so that tests running side by side never see half of it.
            std::error_code ec;
            std::filesystem::create_directories(root, ec);
            const auto temp = root / ("building-" + std::to_string(::getpid()));
            const std::string cmd = "localedef -i de_DE -f UTF-8 '" + temp.string() + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) return false;
            std::filesystem::rename(temp, target, ec);
            if (ec) std::filesystem::remove_all(temp, ec);
        }
        ::setenv("LOCPATH", root.c_str(), 1);
        return true;
    }

    std::string previous_ = "C";
    bool ok_ = false;
};

} // namespace state_test
