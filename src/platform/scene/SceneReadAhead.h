#pragma once
// Reading a scene's files ahead: while the program opens its window (tens of milliseconds), a
// worker thread reads and checks the YAML of the scene file and of every template file, so that
// LoadScene, run afterwards on the calling thread, finds them read and only builds. A file read
// ahead is handed to the load that asks for it, once; a mistake in it (bad YAML, a file too large
// or unreadable) is raised then, with its file, line and column, exactly as if the load had read
// the file itself, and a file the load never asks for says nothing. Without threads (a build
// that has none) nothing is read ahead and the load reads as usual.
//
// Only the files are read on the worker: the asset database, the types and the scene stay with
// the calling thread. One read-ahead runs at a time; it ends (after the file at hand) with the
// object, and whatever it read and nobody took goes with it.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class SceneReadAhead {
public:
    // Starts on the scene file (named as LoadScene is given it) and every .yaml file in
    // assets/templates. Names that cannot be resolved are left to the load to report.
    explicit SceneReadAhead(std::string_view sceneFile);
    // Reads exactly these files (full paths).
    explicit SceneReadAhead(std::vector<std::filesystem::path> files);
    SceneReadAhead(const SceneReadAhead&) = delete;
    SceneReadAhead& operator=(const SceneReadAhead&) = delete;
    ~SceneReadAhead();

    // False when no worker could be started (nothing is read ahead).
    bool running() const;
    // Waits until every file is read (a load waits only for the files it asks for).
    void Finish();

    struct State;

private:
    void Start(std::vector<std::filesystem::path> files);
    std::unique_ptr<State> state_;
};

} // namespace platform
