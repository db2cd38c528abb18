#pragma once
// Runs the real program (ZINTOR_BINARY) as a child process, and reads the progress it saved.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/store/PreferenceStore.h"

namespace e2e {

// A started program. Destroying it ends the program (politely, then not).
class ProgramProcess {
public:
    // Starts ZINTOR_BINARY with `args`; its output goes to `log`. `env` entries ("NAME=value")
    // are set in the child on top of this process's environment.
    ProgramProcess(const std::vector<std::string>& args, const std::filesystem::path& log,
                   const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{ZINTOR_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("cannot start the program");
        if (pid_ == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
                close(fd);
            }
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;
    ~ProgramProcess() {
        if (pid_ > 0 && !exited_) Stop(std::chrono::seconds(5));
    }

    pid_t pid() const { return pid_; }
    // The caller reaped the program itself (waitpid, wait4): nothing is left to wait for or stop.
    void Forget() { exited_ = true; }

    // Waits for the program to end by itself; its exit code, or -1 on a signal or a timeout
    // (the program is then killed).
    int Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!exited_) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                exited_ = true;
                code_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return code_;
    }
    // Asks the program to end (as closing its window does), then waits for it.
    int Stop(std::chrono::milliseconds timeout) {
        if (!exited_) kill(pid_, SIGTERM);
        return Wait(timeout);
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

// Runs the program to its end; its exit code (-1 after a timeout).
inline int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& log,
                      std::chrono::milliseconds timeout = std::chrono::minutes(5)) {
    ProgramProcess p(args, log, {"SDL_AUDIODRIVER=dummy"});
    return p.Wait(timeout);
}

// Every saved entry (key, kind, value as text), by key, read straight from the data folder's file.
using SavedEntries = std::vector<std::tuple<std::string, std::string, std::string>>;
inline SavedEntries ReadSavedEntries(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / platform::PreferenceStore::kFileName;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    SavedEntries out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, CAST(value AS TEXT) FROM entries ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [st](int i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            out.emplace_back(text(0), text(1), text(2));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

inline std::string ReadLog(const std::filesystem::path& log) {
    std::string out;
    if (FILE* f = std::fopen(log.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

} // namespace e2e
