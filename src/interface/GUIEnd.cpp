/*
 * Fills and shows the end panel, and works out what the run achieved by comparing two moments.
 * Stage changes drive it: InGame records the best score and the skins out of reach, LevelEnd
 * writes the scores, compares against that record and shows the panel, and any stage but LevelEnd
 * hides it. All account data comes from the first player.
 */
#include "interface/GUIEnd.h"

#include <string>

#include "audio/AudioManager.h"
#include "game/Game.h"
#include "interface/GUI.h"
#include "interface/SawSkinSelect.h"
#include "interface/StageSubscription.h"
#include "library/Puppeteer/ScaleGlow.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"
#include "player/PlayerItems.h"
#include "player/SawSkinItem.h"

namespace Assets::Scripts::User::Interface::Graphics {

void GUIEnd::DescribeType(platform::TypeBuilder<GUIEnd>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("background", &GUIEnd::background, true)
        .PrivateField("elements", &GUIEnd::elements, true)
        .PrivateField("sawImage", &GUIEnd::sawImage, true)
        .PrivateField("Score", &GUIEnd::Score, true)
        .PrivateField("BestScore", &GUIEnd::BestScore, true)
        .PrivateField("newBest", &GUIEnd::newBest, true)
        .PrivateField("unlockNote", &GUIEnd::unlockNote, true)
        .Property("ShowsNewBest", &GUIEnd::ShowsNewBest)
        .Property("ShowsUnlockNote", &GUIEnd::ShowsUnlockNote)
        .Property("Visible", &GUIEnd::Visible)
        .Method("Toggle", &GUIEnd::Toggle)
        .Method("Show", &GUIEnd::Show)
        .Method("Hide", &GUIEnd::Hide)
        .Method("OnGameStageChange", &GUIEnd::OnGameStageChange);
}

void GUIEnd::OnStart() {
    SubscribeToStages<&GUIEnd::OnGameStageChange>(this);
    // The new-best glow's segments, made now rather than at the first new best.
    if (platform::SceneObject* o = newBest.tryGet())
        if (auto* glow = o->GetComponent<PlenkLibrary::Puppeteer::ScaleGlow>())
            glow->ReserveSegments(PlenkLibrary::Puppeteer::ScaleGlow::kSegmentsPerPlay);
}

// Both parts must be on. With just one of them on the panel counts as hidden, so Toggle shows
// both.
bool GUIEnd::Visible() const { return elements->activeSelf() && background->gameObject().activeSelf(); }

void GUIEnd::Toggle() {
    if (Visible()) Hide();
    else Show();
}

void GUIEnd::Show() {
    // Read at each showing, so a skin selected since the last one appears.
    sawImage->SetSprite(Game::Players()[0].SelectedSkin().sprite);
    elements->SetActive(true);
    background->gameObject().SetActive(true);
}

void GUIEnd::Hide() {
    elements->SetActive(false);
    background->gameObject().SetActive(false);
}

void GUIEnd::OnGameStageChange(GameStage stage) {
    if (stage != GameStage::LevelEnd) {
        Hide();
        // The record has to be taken as the run starts, before its score can raise the best score.
        if (stage == GameStage::InGame) NoteRunStart();
        return;
    }
    const PlenkLibrary::PlayerAccount& account = Game::Players()[0];
    Score->SetText(std::to_string(account.Score()));
    BestScore->SetText(std::to_string(account.BestScore()));
    // Runs before Show so that the marks of an earlier run are already switched off or on when the
    // panel appears.
    ShowAchievements();
    Show();
}

namespace {
constexpr int kPlayer = 0;

// A skin the account has not unlocked and whose requirement it does not meet.
bool OutOfReach(const PlenkLibrary::SawSkinItem& skin) {
    // A skin with a cost of 0 is never out of reach, so it can't be announced as newly available.
    return skin.cost > 0.0 && !Game::Players()[kPlayer].ItemIsUnlocked(skin) && !skin.PlayerCanPurchase(kPlayer);
}
} // namespace

// Stores one flag per skin, in the order of SawSkins; ShowAchievements matches them by index, so
// that order must hold during a run.
void GUIEnd::NoteRunStart() {
    bestAtRunStart = Game::Players()[kPlayer].BestScore();
    const std::vector<PlenkLibrary::SawSkinItem>& skins = PlenkLibrary::Player::PlayerItems::SawSkins();
    lockedAtRunStart.assign(skins.size(), false);
    for (std::size_t i = 0; i < skins.size(); ++i) lockedAtRunStart[i] = OutOfReach(skins[i]);
}

void GUIEnd::ShowAchievements() {
    const PlenkLibrary::PlayerAccount& account = Game::Players()[kPlayer];
    // Strictly greater: with 40 at the start, a best score of 55 now is a new best, while
    // equalling 40 is not.
    const bool best = account.BestScore() > bestAtRunStart;
    bool unlockable = false;
    const std::vector<PlenkLibrary::SawSkinItem>& skins = PlenkLibrary::Player::PlayerItems::SawSkins();
    // Bounded by both lengths, so a record shorter than the skin list is not read past its end.
    for (std::size_t i = 0; i < skins.size() && i < lockedAtRunStart.size(); ++i) {
        // A skin counts if it was out of reach at the start, is within reach now and is still
        // locked. The last test is needed because OutOfReach is also false for a skin unlocked in
        // the meantime.
        if (!lockedAtRunStart[i] || OutOfReach(skins[i]) || account.ItemIsUnlocked(skins[i])) continue;
        unlockable = true;
        // Each such skin is announced to the selector, while the panel shows a single note for all
        // of them. Without an interface root or selector the note still appears.
        if (GUI* gui = GUI::Instance())
            if (::SawSkinSelect* selector = gui->sawSkinSelect.tryGet()) selector->Announce(skins[i]);
    }
    // Told once: a later end panel without a new run says nothing more.
    bestAtRunStart = account.BestScore();
    lockedAtRunStart.assign(lockedAtRunStart.size(), false);

    if (platform::SceneObject* o = newBest.tryGet()) {
        // Called with false too, which clears the mark left by an earlier run.
        o->SetActive(best);
        if (auto* glow = o->GetComponent<PlenkLibrary::Puppeteer::ScaleGlow>()) {
            // A glow cut short when the panel went (a quick restart) is over: this one starts afresh.
            glow->Cancel();
            // A swell of a quarter of its size and back (the glow adds twice its value at its peak).
            if (best) glow->Begin(0.12f, 0.5f);
        }
    }
    if (platform::SceneObject* o = unlockNote.tryGet()) o->SetActive(unlockable);
    if (best) {
        // The sound is optional: with no audio manager or no clips, the new best is shown
        // silently.
        if (AudioManager* audio = AudioManager::Instance(); audio != nullptr && !audio->ui.NewBest.audioClips.empty())
            audio->ui.NewBest.Play();
    }
}

// Hide leaves the mark's own active flag as it was, so the panel's visibility has to be tested as
// well.
bool GUIEnd::ShowsNewBest() const {
    const platform::SceneObject* o = newBest.tryGet();
    return o != nullptr && o->activeSelf() && Visible();
}

bool GUIEnd::ShowsUnlockNote() const {
    const platform::SceneObject* o = unlockNote.tryGet();
    return o != nullptr && o->activeSelf() && Visible();
}

} // namespace Assets::Scripts::User::Interface::Graphics
