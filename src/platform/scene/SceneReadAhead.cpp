/*
 * Reads a list of YAML files on a worker thread, so that a load can collect parsed results instead
 * of reading each file itself. The constructors build the list and pass it to Start, which
 * launches the worker and publishes its state in g_active. TakeReadAhead looks a path up there,
 * waits for that entry if needed and hands its result or its exception over once; an empty
 * optional means the caller has to read the file. The destructor withdraws the state before it
 * stops and joins the worker.
 */
#include "platform/scene/SceneReadAhead.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/scene/AssetDatabase.h"
#include "platform/scene/detail/SceneYaml.h"

namespace platform {

struct SceneReadAhead::State {
    struct Entry {
        std::filesystem::path file;
        std::optional<scene_detail::YamlFile> read;
        std::exception_ptr error;
        // Means that waiting is over, not that read holds a file: it is also set after a failed
        // read and for entries skipped by a stop.
        bool done = false;
        bool taken = false;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Entry> entries;
    bool stop = false;
    std::thread worker;

    void Work() {
        for (std::size_t i = 0;; ++i) {
            // The path is copied out so that the slow read runs without the lock, leaving finished
            // entries open to takers meanwhile.
            std::filesystem::path file;
            {
                std::lock_guard lock(m);
                if (stop || i >= entries.size()) break;
                file = entries[i].file;
            }
            std::optional<scene_detail::YamlFile> read;
            std::exception_ptr error;
            try {
                read = scene_detail::ReadYamlAt(file);
            } catch (...) {
                // An exception leaving the thread would end the program, so it is kept for
                // TakeReadAhead to rethrow on the caller's thread.
                error = std::current_exception();
            }
            {
                std::lock_guard lock(m);
                entries[i].read = std::move(read);
                entries[i].error = error;
                entries[i].done = true;
            }
            cv.notify_all();
        }
        // Stopped early: what was not read is left to the load.
        {
            std::lock_guard lock(m);
            for (Entry& e : entries) e.done = true;
        }
        cv.notify_all();
    }
};

namespace {
std::mutex g_activeMutex;
SceneReadAhead::State* g_active = nullptr; // the read-ahead loads take from
} // namespace

SceneReadAhead::SceneReadAhead(std::vector<std::filesystem::path> files) { Start(std::move(files)); }

SceneReadAhead::SceneReadAhead(std::string_view sceneFile) {
    // The files are found here, on the calling thread, exactly as the load will name them.
    std::vector<std::filesystem::path> files;
    try {
        files.push_back(scene_detail::YamlPath(sceneFile, true));
    } catch (const std::exception&) {
        // The load reports it.
    }
    try {
        const std::filesystem::path dir = AssetDatabase::Get().Resolve("templates");
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            // Separate from ec, so an entry whose type can't be read is skipped without ending the
            // walk.
            std::error_code typeError;
            if (it->path().extension() == ".yaml" && it->is_regular_file(typeError))
                names.push_back(it->path().filename().string());
        }
        // Directory order is unspecified; sorting b.yaml, a.yaml gives a.yaml, b.yaml and so a
        // repeatable reading order.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) files.push_back(scene_detail::YamlPath("templates/" + n));
    } catch (const std::exception&) {
        // No templates folder (or a name that leads out of it): the load finds its own way.
    }
    Start(std::move(files));
}

void SceneReadAhead::Start(std::vector<std::filesystem::path> files) {
    if (files.empty()) return;
    auto state = std::make_unique<State>();
    for (auto& f : files) state->entries.push_back({std::move(f), std::nullopt, nullptr, false, false});
    {
        std::lock_guard lock(g_activeMutex);
        if (g_active) return; // another read-ahead runs: this one reads nothing
    }
    try {
        // The raw pointer stays valid when state moves into state_, since only the ownership
        // moves, not the State.
        state->worker = std::thread([s = state.get()] { s->Work(); });
    } catch (const std::system_error&) {
        return; // no threads to be had: the load reads the files itself
    }
    std::lock_guard lock(g_activeMutex);
    g_active = state.get();
    state_ = std::move(state);
}

SceneReadAhead::~SceneReadAhead() {
    if (!state_) return;
    {
        std::lock_guard lock(g_activeMutex);
        if (g_active == state_.get()) g_active = nullptr;
    }
    {
        std::lock_guard lock(state_->m);
        state_->stop = true;
    }
    // Waits for at most the file being read, as stop is checked between files.
    state_->worker.join();
}

// Stays true after the worker has read its last file.
bool SceneReadAhead::running() const { return state_ != nullptr; }

void SceneReadAhead::Finish() {
    if (!state_) return;
    std::unique_lock lock(state_->m);
    state_->cv.wait(lock, [&] {
        return std::all_of(state_->entries.begin(), state_->entries.end(), [](const State::Entry& e) { return e.done; });
    });
}

namespace scene_detail {

std::optional<YamlFile> TakeReadAhead(const std::filesystem::path& full) {
    // Held through the wait below, so the destructor can't withdraw and free the state meanwhile.
    // The worker needs only m, which the wait releases, so it can still finish the entry.
    std::lock_guard active(g_activeMutex);
    SceneReadAhead::State* s = g_active;
    if (!s) return std::nullopt;
    std::unique_lock lock(s->m);
    const auto it =
        std::find_if(s->entries.begin(), s->entries.end(), [&](const SceneReadAhead::State::Entry& e) { return e.file == full; });
    if (it == s->entries.end() || it->taken) return std::nullopt;
    s->cv.wait(lock, [&] { return it->done; });
    it->taken = true;
    if (it->error) std::rethrow_exception(std::exchange(it->error, nullptr));
    std::optional<YamlFile> out = std::move(it->read);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    it->read.reset();
    return out;
}

} // namespace scene_detail
} // namespace platform
