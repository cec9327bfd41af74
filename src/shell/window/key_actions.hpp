#pragma once

// What the window does with a key or a mouse button that reaches it, decided without GTK: the
// browser keys that the window's engine has none of its own for. F5 and Ctrl+R reload, Shift+F5,
// Ctrl+F5 and Ctrl+Shift+R reload bypassing the cache, Ctrl+P prints, Alt+Left / Alt+Right (the
// keypad's arrows too) and the keyboard's own Back / Forward keys go back / forward, its Reload
// key reloads; the mouse's back and forward buttons (8 and 9) go back and forward. Zoom keys
// (Ctrl+Plus, Ctrl+Minus, Ctrl+0) are not among them: the page's zoom stays as it is.
//
// Keys come at one of two moments. The page sees F5, Ctrl+R and Ctrl+P first: the window acts
// only on those the page left alone (no `preventDefault`), which the engine hands back. Arrow
// keys it never hands back, so Alt+Left / Alt+Right are taken before the page sees them.

#include <cstdint>

namespace shell::window {

// The modifiers held with a key, as flags. `Other` stands for Super and Hyper: a key held with
// one of them is none of the window's.
enum class KeyModifiers : std::uint8_t { None = 0, Shift = 1, Control = 2, Alt = 4, Other = 8 };

[[nodiscard]] constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

struct KeyPress {
    std::uint32_t keysym = 0;  // the X keysym (GDK's key value), in either case
    KeyModifiers modifiers = KeyModifiers::None;
};

enum class KeyMoment {
    BeforePage,  // the key has just come to the window
    LeftByPage,  // the page had the key and did not take it
};

enum class WindowAction { None, Reload, ReloadBypassingCache, Back, Forward, Print };

[[nodiscard]] WindowAction key_action(KeyPress key, KeyMoment moment);

enum class ButtonPress { Single, Double, Triple };

// A mouse button pressed on the page (X's numbering: 8 back, 9 forward). Only a single press
// acts: the second press of a double click comes as a single press of its own too.
[[nodiscard]] WindowAction button_action(unsigned button, ButtonPress press);

}  // namespace shell::window
