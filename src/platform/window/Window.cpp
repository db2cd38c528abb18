/*
 * Settles the window's size and reports moves between background and foreground. Three flags,
 * minimised, hidden and focused, decide the state together, and every flag change passes through
 * Change. Listeners sit in a list beside their ids, where id 0 marks an entry to be swept out
 * later.
 */
#include "platform/window/Window.h"

#include <algorithm>

#include "platform/window/Screen.h"

namespace platform {

void Window::TakeSize(const WindowOptions& options) {
    width_ = options.width > 0 ? options.width : WindowOptions::kDefaultWidth;
    height_ = options.height > 0 ? options.height : WindowOptions::kDefaultHeight;
    Screen::SetSize(width_, height_);
    // Read back, so the window has the size the screen settled on.
    width_ = Screen::Width();
    height_ = Screen::Height();
}

int Window::AddFocusListener(FocusListener listener) {
    const int id = nextListenerId_++;
    focusListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Window::RemoveFocusListener(int id) {
    // Emptied, not erased, so a listener may remove itself while the listeners are called.
    for (auto& [lid, fn] : focusListeners_)
        if (lid == id) {
            lid = 0;
            fn = nullptr;
        }
}

void Window::Change(bool& flag, bool on) {
    if (flag == on) return;
    const bool was = inForeground();
    flag = on;
    const bool now = inForeground();
    // Hiding a window that is already minimised ends here: it was in the background before.
    if (was == now) return;
    // The count is fixed first, so a listener added during the round waits for the next change.
    for (std::size_t i = 0, n = focusListeners_.size(); i < n; ++i)
        if (focusListeners_[i].first != 0) {
            auto fn = focusListeners_[i].second; // a copy: the listener may remove itself
            fn(now);
        }
    focusListeners_.erase(std::remove_if(focusListeners_.begin(), focusListeners_.end(), [](const auto& l) { return l.first == 0; }),
                          focusListeners_.end());
}

} // namespace platform
