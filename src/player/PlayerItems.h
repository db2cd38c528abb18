#pragma once
// The catalogue: the saw skins (in display order) and the miscellaneous items, authored in the
// scene. The code reads the lists and never changes them. Lives once in the scene and must exist
// before the first player account is made.
//
// What the game expects of the lists: sawSkins is not empty and its first entry is the default
// skin; its sixth entry (index 5) is the skin the near-miss record unlocks; the first misc item is
// the tester ribbon.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "player/PlayerItem.h"
#include "player/SawSkinItem.h"

namespace PlenkLibrary::Player {

class PlayerItems : public platform::Behaviour {
    ZINTOR_REFLECT(PlayerItems)
public:
    // The catalogue, or nullptr while there is none.
    static PlayerItems* Instance();
    // The lists of Instance(); each throws platform::MissingObjectError while there is no catalogue.
    static const std::vector<PlayerItem>& Items();
    static const std::vector<SawSkinItem>& SawSkins();
    static const std::vector<PlayerItem>& Misc();

    // The first entry with that id, or nullptr.
    static const PlayerItem* GetItemById(std::int32_t id);
    static const SawSkinItem* GetSawSkinItemById(std::int32_t id);

    // Gathers the public items held directly by the catalogue's own fields (it holds none there:
    // its lists are private, so Items stays empty).
    void UpdateItems();

    void OnCreate() override;

private:
    static PlayerItems& Require();

    std::vector<PlayerItem> items;
    static platform::Ref<PlayerItems>& instance(); // this engine run's
    std::vector<SawSkinItem> sawSkins;
    std::vector<PlayerItem> misc;
};

} // namespace PlenkLibrary::Player
