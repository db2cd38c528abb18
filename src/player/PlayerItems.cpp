/*
 * Gives the rest of the game static access to the one catalogue in the scene. OnCreate assigns the
 * singleton slot, and the list accessors then go through Require, which throws while the slot is
 * empty, whereas Instance returns nullptr. The id lookups scan a list from the front and return a
 * pointer into it, so a result is good only while the catalogue and its list stay as they are.
 */
#include "player/PlayerItems.h"

#include "library/Extensions/ObjectExt.h"
#include "library/Singleton.h"

namespace PlenkLibrary::Player {

platform::Ref<PlayerItems>& PlayerItems::instance() { return Singleton<PlayerItems>::Slot(); }

void PlayerItems::DescribeType(platform::TypeBuilder<PlayerItems>& t) {
    t.Base<platform::Behaviour>()
        .PrivateField("items", &PlayerItems::items)
        .PrivateField("sawSkins", &PlayerItems::sawSkins, true)
        .PrivateField("misc", &PlayerItems::misc, true)
        .Method("UpdateItems", &PlayerItems::UpdateItems);
}

PlayerItems* PlayerItems::Instance() { return instance().tryGet(); }

PlayerItems& PlayerItems::Require() { return *instance(); }

const std::vector<PlayerItem>& PlayerItems::Items() { return Require().items; }
const std::vector<SawSkinItem>& PlayerItems::SawSkins() { return Require().sawSkins; }
const std::vector<PlayerItem>& PlayerItems::Misc() { return Require().misc; }

const PlayerItem* PlayerItems::GetItemById(std::int32_t id) {
    for (const PlayerItem& item : Items())
        if (item.id == id) return &item;
    return nullptr;
}

const SawSkinItem* PlayerItems::GetSawSkinItemById(std::int32_t id) {
    for (const SawSkinItem& skin : SawSkins())
        if (skin.id == id) return &skin;
    return nullptr;
}

void PlayerItems::OnCreate() {
    // Comes before UpdateItems, which reaches the catalogue through Require and would throw on an
    // empty slot.
    if (!Singleton<PlayerItems>::AssignOnAwake(this, instance())) return;
    UpdateItems();
}

void PlayerItems::UpdateItems() {
    // Only members declared as a PlayerItem themselves count (and the members of other game
    // classes held here); the catalogue's own lists are private, so nothing is found.
    std::vector<PlayerItem> found;
    const auto values = Extensions::ObjectExt::GetTypeValuesBranched<PlayerItem>(
        Require(), Extensions::MemberFilter::PublicInstanceDeclaredOnly(), Extensions::ObjectExt::TypeList{});
    for (const PlayerItem* value : values)
        if (value) found.push_back(*value);
    // Replaces the whole list, so a repeated call does not pile up duplicates.
    items = std::move(found);
}

} // namespace PlenkLibrary::Player
