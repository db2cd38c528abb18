#pragma once
// Small reflected types the scene-file tests describe and load: a component with a field of every
// kind a file can set, a receiver for event bindings, a pair with a required component, and stand-in
// assets for the sprite, clip and font kinds (the real ones belong to the render and audio modules).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Reflect.h"

namespace scene_test {

enum class Mood { Calm = 0, Angry = 1, Sleepy = 2 };
void DescribeType(platform::TypeBuilder<Mood>& t);

struct FakeSprite {
    ZINTOR_REFLECT_PLAIN(FakeSprite)
public:
    std::string name;
};
struct FakeClip {
    ZINTOR_REFLECT_PLAIN(FakeClip)
public:
    std::string name;
};
struct FakeFont {
    ZINTOR_REFLECT_PLAIN(FakeFont)
public:
    std::string name;
};

struct Tuning {
    ZINTOR_REFLECT_PLAIN(Tuning)
public:
    float speed = 1.f;
    std::vector<int> steps;
    Mood mood = Mood::Calm;
    platform::Ref<platform::SceneObject> anchor;
};

// Reflected but not marked serializable: files cannot write into it.
struct Opaque {
    ZINTOR_REFLECT_PLAIN(Opaque)
public:
    float x = 0.f;
};

class Receiver : public platform::Behaviour {
    ZINTOR_REFLECT(Receiver)
public:
    int calls = 0;
    int last = -1;
    std::string said;
    Mood mood = Mood::Calm;
    platform::Ref<platform::SceneObject> followed;
    void Ping() { ++calls; }
    void Take(int v) {
        ++calls;
        last = v;
    }
    void Say(std::string s) { said = std::move(s); }
    void SetMood(Mood m) { mood = m; }
    void Follow(platform::Ref<platform::SceneObject> o) { followed = o; }
};

class Gadget : public platform::Behaviour {
    ZINTOR_REFLECT(Gadget)
public:
    bool flag = false;
    int count = 0;
    unsigned char small = 0;
    std::int64_t big = 0;
    float speed = 0.f;
    double precise = 0.0;
    std::string label = "unset";
    Mood mood = Mood::Calm;
    glm::vec2 size{0.f};
    glm::vec3 offset{0.f};
    glm::vec4 rect{0.f};
    platform::Color tint;
    glm::quat turn{1.f, 0.f, 0.f, 0.f};
    std::vector<float> weights{9.f, 9.f};
    std::vector<Tuning> stages;
    Tuning tuning;
    Opaque opaque;
    platform::Ref<platform::SceneObject> target;
    platform::Ref<Gadget> partner;
    std::vector<platform::Ref<Receiver>> receivers;
    const platform::ObjectTemplate* spawn = nullptr;
    std::vector<const platform::ObjectTemplate*> spawns;
    const FakeSprite* sprite = nullptr;
    const FakeClip* clip = nullptr;
    const FakeFont* font = nullptr;
    platform::Event<> onPress;
    platform::Event<int> onScore;
    int hidden = 0; // public, not serialized
    int created = 0;

    float volume() const { return volume_; }
    void SetVolume(float v) { volume_ = v; }
    int level() const { return 3; }
    int secret() const { return secret_; }
    void Poke() {}
    void OnCreate() override { ++created; }

private:
    float volume_ = 1.f;
    int secret_ = 0; // private, serialized
};

// Body is added with Shape when absent, before it.
class Body : public platform::Component {
    ZINTOR_REFLECT(Body)
public:
    float mass = 1.f;
};
class Shape : public platform::Component {
    ZINTOR_REFLECT(Shape)
public:
    float radius = 0.5f;
};

// Throws from its creation hook when told to: a scene whose building fails half-way.
class Fragile : public platform::Behaviour {
    ZINTOR_REFLECT(Fragile)
public:
    bool breaks = false;
    void OnCreate() override {
        if (breaks) throw std::runtime_error("Fragile broke while being created");
    }
};

// Sizes a pool from a count with a bound, needs a template and a home, and refuses a negative level.
class Spawner : public platform::Behaviour {
    ZINTOR_REFLECT(Spawner)
public:
    int poolSize = 1; // at most 64
    const platform::ObjectTemplate* item = nullptr; // required
    platform::Ref<platform::SceneObject> home; // required
    int level() const { return level_; }
    void SetLevel(int level) {
        if (level < 0) throw std::invalid_argument("a level must be at least 0");
        level_ = level;
    }

private:
    int level_ = 0;
};

void RegisterTestTypes();
// Stand-ins for the sprite, clip and font kinds: an asset exists when its file does
// (sprites/<name>.png, audio/<name>.wav, fonts/<name>.ttf). Counts the loads.
void RegisterFakeAssetKinds();
void UnregisterFakeAssetKinds();
int FakeLoadCount();

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace scene_test
