#pragma once
// A list whose items are shared by every holder given the same list: copying one copies a pointer,
// not the items. Scene files fill a SharedList field once per written value, and every clone of the
// template gets that one list (an animator's states, a burst's sprites), so cloning allocates
// nothing for it. Reading never copies; Edit() first gives this holder items of its own when others
// share them, so changing one holder's list never changes another's.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

template <class T> class SharedList {
public:
    using value_type = T;

    SharedList() = default;
    SharedList(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    const std::vector<T>& items() const { return items_ ? *items_ : Empty(); }
    std::size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const T& operator[](std::size_t i) const { return items()[i]; }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }

    // The items to change, this holder's own: copied first when another holder shares them.
    std::vector<T>& Edit() {
        if (!items_) items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1) items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }
    // Both hold the very same items (neither has edited them since one was copied from the other).
    bool SharesItemsWith(const SharedList& other) const { return items_ && items_ == other.items_; }

private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> none;
        return none;
    }

    std::shared_ptr<std::vector<T>> items_;
};

} // namespace platform
