/*
 * Decides which window action a key press or mouse button stands for, using plain values and no
 * toolkit calls. key_action lowercases the keysym, then picks one of two tables by the moment.
 * Before the page sees a key, only Alt with a left or right arrow counts. After the page has left
 * a key alone, F5, R, P and the keyboard's own browser keys count. Modifiers are compared for
 * exact equality, so holding any extra modifier, Other included, gives None. button_action maps
 * buttons 8 and 9, on a single press only.
 */
#include "shell/window/key_actions.hpp"

namespace shell::window {

namespace {

// X keysyms (X11/keysymdef.h, X11/XF86keysym.h).
constexpr std::uint32_t kF5 = 0xffc2;
constexpr std::uint32_t kLeft = 0xff51;
constexpr std::uint32_t kRight = 0xff53;
constexpr std::uint32_t kKeypadLeft = 0xff96;
constexpr std::uint32_t kKeypadRight = 0xff98;
constexpr std::uint32_t kBrowserBack = 0x1008ff26;
constexpr std::uint32_t kBrowserForward = 0x1008ff27;
constexpr std::uint32_t kBrowserReload = 0x1008ff73;

// Letters match whatever their case (Caps Lock, or Shift that is also held).
constexpr std::uint32_t lower_case(std::uint32_t keysym) {
    // Only the keysyms 'A' to 'Z' move, by 32. For example, 'R' (0x52) becomes 'r' (0x72), so
    // Ctrl+Shift+R, reported with the capital, still reaches the 'r' case. Every other keysym
    // passes unchanged.
    return keysym >= 'A' && keysym <= 'Z' ? keysym + ('a' - 'A') : keysym;
}

WindowAction before_page(std::uint32_t keysym, KeyModifiers modifiers) {
    // Exact match: Alt+Shift+Left is Alt|Shift, which is 5 and not 4, so it gives None.
    if (modifiers != KeyModifiers::Alt) return WindowAction::None;
    switch (keysym) {
        case kLeft:
        case kKeypadLeft: return WindowAction::Back;
        case kRight:
        case kKeypadRight: return WindowAction::Forward;
        default: return WindowAction::None;
    }
}

WindowAction left_by_page(std::uint32_t keysym, KeyModifiers modifiers) {
    using enum KeyModifiers;
    switch (keysym) {
        case kF5:
            if (modifiers == None) return WindowAction::Reload;
            // Shift+F5 is 1 and Ctrl+F5 is 2; Ctrl+Shift+F5 is 3, which matches neither, and gives
            // None.
            if (modifiers == Shift || modifiers == Control) return WindowAction::ReloadBypassingCache;
            return WindowAction::None;
        case 'r':
            if (modifiers == Control) return WindowAction::Reload;
            // Control|Shift is 3, so Ctrl+R alone (2) reloads normally and Ctrl+Alt+R (6) does
            // nothing.
            if (modifiers == (Control | Shift)) return WindowAction::ReloadBypassingCache;
            return WindowAction::None;
        case 'p': return modifiers == Control ? WindowAction::Print : WindowAction::None;
        case kBrowserBack: return modifiers == None ? WindowAction::Back : WindowAction::None;
        case kBrowserForward: return modifiers == None ? WindowAction::Forward : WindowAction::None;
        case kBrowserReload: return modifiers == None ? WindowAction::Reload : WindowAction::None;
        default: return WindowAction::None;
    }
}

}  // namespace

WindowAction key_action(KeyPress key, KeyMoment moment) {
    const std::uint32_t keysym = lower_case(key.keysym);
    return moment == KeyMoment::BeforePage ? before_page(keysym, key.modifiers)
                                           : left_by_page(keysym, key.modifiers);
}

WindowAction button_action(unsigned button, ButtonPress press) {
    if (press != ButtonPress::Single) return WindowAction::None;
    if (button == 8) return WindowAction::Back;
    if (button == 9) return WindowAction::Forward;
    return WindowAction::None;
}

}  // namespace shell::window
