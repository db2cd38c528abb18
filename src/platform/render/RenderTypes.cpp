/*
 * Makes the rendering types known through TypeOf, called for its effect alone, and tells the asset
 * database how to load sprites and fonts by name.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Animator.h"
#include "platform/render/Font.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/AssetDatabase.h"

namespace platform {

void RegisterRenderTypes() {
    TypeOf<Texture>();
    TypeOf<Sprite>();
    TypeOf<const Sprite*>();
    TypeOf<Font>();
    TypeOf<const Font*>();
    TypeOf<TextAlignment>();
    TypeOf<SpriteDrawMode>();
    TypeOf<AnimatedProperty>();
    TypeOf<AnimationKey>();
    TypeOf<AnimationTrack>();
    TypeOf<AnimatorState>();
    TypeOf<WorldRenderer>();
    TypeOf<SpriteRenderer>();
    TypeOf<TextLabel>();
    TypeOf<Animator>();
    TypeOf<ParticleBurst>();

    AssetDatabase& db = AssetDatabase::Get();
    // The check lets a repeated call pass without registering the kind again, and keeps a loader
    // that is already there.
    if (!db.HasKind("sprite"))
        db.RegisterKind<Sprite>("sprite", [](AssetDatabase&, const std::string& name) { return LoadSpriteFromSheet(name); });
    // The loader runs when a font is asked for, not here, so a missing file does not fail
    // registration.
    if (!db.HasKind("font"))
        db.RegisterKind<Font>("font", [](AssetDatabase& d, const std::string& name) {
            try {
                return Font::Load(d.Resolve("fonts/" + name));
            } catch (const FontError& e) {
                // Turned into the database's own error type, with the message kept, so that
                // callers need not know FontError.
                throw AssetError(e.what());
            }
        });
}

} // namespace platform
