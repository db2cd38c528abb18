/*
 * Decides whether a player may unlock a saw skin and words the requirement for the unlock button.
 * PurchaseForPlayer first asks the account whether the skin is unlocked already, then lets
 * PlayerCanPurchase compare the cost with the best score or near-miss record, and only then
 * unlocks it on the account. The tip prints the cost through GeneralNumber. Accounts come from
 * PlayerController by number, which makes the next free one on first use and throws for a negative
 * number or one further on.
 */
#include "player/SawSkinItem.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/core/ObjectTemplate.h"
#include "platform/render/Sprite.h"
#include "player/PlayerAccount.h"
#include "player/PlayerController.h"

namespace PlenkLibrary {

namespace {

// A number as the general format writes it: the shortest digits that read back as the same double,
// in fixed notation for decimal exponents from -4 to 14 ("50", "12.5", "0.0001") and as
// <digits>E<sign><at least two digits> outside ("1E+15", "1E-05").
std::string GeneralNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0"; // negative zero too

    char buf[64];
    // Without a precision argument to_chars gives the shortest digits that round-trip; the
    // scientific form lets digits and exponent be taken apart below.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    // sci is [-]d[.ddd]e(+|-)xx
    const std::size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 15) {
        // 0.05 is 5e-02: digits "5", exponent -2, so one zero follows "0." and the result is
        // "0.05".
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
            // 50 is 5e+01: one digit but two integer places, so one zero is appended.
            out += digits;
            out.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            // 12.5 is 1.25e+01: digits "125" are split after the second, giving "12" and "5".
            out += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            out += '.';
            out += digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

} // namespace

void SawSkinItem::DescribeType(platform::TypeBuilder<SawSkinItem>& t) {
    t.Base<Player::PlayerItem>()
        .Flags(platform::TypeFlag::Serializable)
        .Field("cost", &SawSkinItem::cost)
        .Field("currency", &SawSkinItem::currency)
        .Field("type", &SawSkinItem::type)
        .Field("templateObject", &SawSkinItem::templateObject)
        .Field("sprite", &SawSkinItem::sprite)
        .Field("secret", &SawSkinItem::secret);
}

std::string SawSkinItem::GetPurchaseTip() const {
    switch (currency) {
    case Currency::Score: return GeneralNumber(cost) + " SCORE";
    case Currency::ConsecutiveNearMisses: return "!";
    }
    return "";
}

bool SawSkinItem::PlayerCanPurchase(int player) const {
    const PlayerAccount& account = PlayerController()[player];
    switch (currency) {
    // The threshold is inclusive: a cost of 50 is met by a best score of exactly 50.
    case Currency::Score: return cost <= static_cast<double>(account.BestScore());
    case Currency::ConsecutiveNearMisses: return cost <= static_cast<double>(account.ConsecutiveNearMisses());
    }
    return true;
}

bool SawSkinItem::PurchaseForPlayer(int player) const {
    PlayerAccount& account = PlayerController()[player];
    if (account.ItemIsUnlocked(*this)) return true;
    if (!PlayerCanPurchase(player)) return false;
    switch (currency) {
    case Currency::Score:
    case Currency::ConsecutiveNearMisses: account.UnlockItem(*this); return true;
    }
    // A skin without a requirement is always unlocked, so the first test has answered already.
    return account.ItemIsUnlocked(*this);
}

} // namespace PlenkLibrary
