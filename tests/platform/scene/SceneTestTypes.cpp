#include "SceneTestTypes.h"

#include <memory>

#include "platform/scene/AssetDatabase.h"

using namespace platform;

namespace scene_test {

void DescribeType(TypeBuilder<Mood>& t) { t.Value("Calm", Mood::Calm).Value("Angry", Mood::Angry).Value("Sleepy", Mood::Sleepy); }

void FakeSprite::DescribeType(TypeBuilder<FakeSprite>& t) { t.Flags(TypeFlag::Asset); }
void FakeClip::DescribeType(TypeBuilder<FakeClip>& t) { t.Flags(TypeFlag::Asset); }
void FakeFont::DescribeType(TypeBuilder<FakeFont>& t) { t.Flags(TypeFlag::Asset); }

void Tuning::DescribeType(TypeBuilder<Tuning>& t) {
    // Without this flag files could not write into the Tuning values that Gadget holds in tuning
    // and stages.
    t.Flags(TypeFlag::Serializable)
        .Field("speed", &Tuning::speed)
        .Field("steps", &Tuning::steps)
        .Field("mood", &Tuning::mood)
        .Field("anchor", &Tuning::anchor);
}

void Opaque::DescribeType(TypeBuilder<Opaque>& t) { t.Field("x", &Opaque::x); }

void Receiver::DescribeType(TypeBuilder<Receiver>& t) {
    t.Base<Behaviour>()
        .Method("Ping", &Receiver::Ping)
        .Method("Take", &Receiver::Take)
        .Method("Say", &Receiver::Say)
        .Method("SetMood", &Receiver::SetMood)
        .Method("Follow", &Receiver::Follow);
}

// The bool after hidden and secret sets serialization apart from C++ access: false for the public
// member, true for the private one. The property level has a getter but no setter, so it can be
// read and not set.
void Gadget::DescribeType(TypeBuilder<Gadget>& t) {
    t.Base<Behaviour>()
        .Field("flag", &Gadget::flag)
        .Field("count", &Gadget::count)
        .Field("small", &Gadget::small)
        .Field("big", &Gadget::big)
        .Field("speed", &Gadget::speed)
        .Field("precise", &Gadget::precise)
        .Field("label", &Gadget::label)
        .Field("mood", &Gadget::mood)
        .Field("size", &Gadget::size)
        .Field("offset", &Gadget::offset)
        .Field("rect", &Gadget::rect)
        .Field("tint", &Gadget::tint)
        .Field("turn", &Gadget::turn)
        .Field("weights", &Gadget::weights)
        .Field("stages", &Gadget::stages)
        .Field("tuning", &Gadget::tuning)
        .Field("opaque", &Gadget::opaque)
        .Field("target", &Gadget::target)
        .Field("partner", &Gadget::partner)
        .Field("receivers", &Gadget::receivers)
        .Field("spawn", &Gadget::spawn)
        .Field("spawns", &Gadget::spawns)
        .Field("sprite", &Gadget::sprite)
        .Field("clip", &Gadget::clip)
        .Field("font", &Gadget::font)
        .Field("onPress", &Gadget::onPress)
        .Field("onScore", &Gadget::onScore)
        .Field("hidden", &Gadget::hidden, false)
        .PrivateField("secret", &Gadget::secret_, true)
        .Property("volume", &Gadget::volume, &Gadget::SetVolume)
        .Property("level", &Gadget::level)
        .Method("Poke", &Gadget::Poke);
}

void Body::DescribeType(TypeBuilder<Body>& t) { t.Base<Component>().Field("mass", &Body::mass); }
void Shape::DescribeType(TypeBuilder<Shape>& t) { t.Base<Component>().Requires<Body>().Field("radius", &Shape::radius); }
void Fragile::DescribeType(TypeBuilder<Fragile>& t) { t.Base<Behaviour>().Field("breaks", &Fragile::breaks); }
// Max and Required apply to the field named just before them, so the order of the chain matters:
// 64 bounds poolSize, and the two Required calls mark item and home. The lower limit of level is
// not declared here; SetLevel throws on a negative value.
void Spawner::DescribeType(TypeBuilder<Spawner>& t) {
    t.Base<Behaviour>()
        .Field("poolSize", &Spawner::poolSize)
        .Max(64)
        .Field("item", &Spawner::item)
        .Required()
        .Field("home", &Spawner::home)
        .Required()
        .Property("level", &Spawner::level, &Spawner::SetLevel);
}

void RegisterTestTypes() {
    TypeOf<Mood>();
    TypeOf<Tuning>();
    TypeOf<Opaque>();
    TypeOf<Receiver>();
    TypeOf<Gadget>();
    TypeOf<Body>();
    TypeOf<Shape>();
    TypeOf<Fragile>();
    TypeOf<Spawner>();
}

namespace {
// Never reset, so a test should compare the count before and after a step.
int g_loads = 0;

template <class T> void FakeKind(const std::string& kind, const std::string& folder, const std::string& extension) {
    // The loader runs after this function has returned, so it captures folder and extension by
    // value.
    AssetDatabase::Get().RegisterKind<T>(kind,
                                         [folder, extension](AssetDatabase& db, const std::string& name) -> std::shared_ptr<T> {
                                             // For the sprite kind, the name "hero" resolves
                                             // "sprites/hero.png".
                                             const std::filesystem::path file = db.Resolve(folder + "/" + name + extension);
                                             // A missing file returns null before the counter
                                             // moves, so only successful loads count. The file's
                                             // content is never read, so an empty one will do.
                                             if (!std::filesystem::exists(file)) return nullptr;
                                             ++g_loads;
                                             auto asset = std::make_shared<T>();
                                             asset->name = name;
                                             return asset;
                                         });
}
} // namespace

void RegisterFakeAssetKinds() {
    FakeKind<FakeSprite>("sprite", "sprites", ".png");
    FakeKind<FakeClip>("clip", "audio", ".wav");
    FakeKind<FakeFont>("font", "fonts", ".ttf");
}

void UnregisterFakeAssetKinds() {
    for (const char* kind : {"sprite", "clip", "font"}) AssetDatabase::Get().UnregisterKind(kind);
}

int FakeLoadCount() { return g_loads; }

} // namespace scene_test
