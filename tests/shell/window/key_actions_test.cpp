/*
 * Checks that key_action maps each key press to a window action at two moments: before the page
 * sees the key, and after the page has had it and left it alone. It also checks that button_action
 * maps mouse buttons to Back and Forward. Both tests walk a table and label each failing check
 * with the row it came from.
 */
#include "shell/window/key_actions.hpp"

#include <gtest/gtest.h>

namespace shell::window {
namespace {

using enum KeyModifiers;

// One expected mapping: a keysym with its exact modifier set, and the action expected at each
// KeyMoment. `what` only names the row in a failure message.
struct KeyRow {
    const char* what;
    std::uint32_t keysym;
    KeyModifiers modifiers;
    WindowAction before_page;  // when the key has just come to the window
    WindowAction left_by_page;  // when the page had it and left it alone
};

// Keysyms for the non-character keys the rows use. Letter and symbol keys are given directly by
// their character, such as 'r' or '='.
constexpr std::uint32_t kF5 = 0xffc2;
constexpr std::uint32_t kLeft = 0xff51;
constexpr std::uint32_t kRight = 0xff53;
constexpr std::uint32_t kKeypadLeft = 0xff96;
constexpr std::uint32_t kKeypadRight = 0xff98;
constexpr std::uint32_t kKeypad4 = 0xffb4;
constexpr std::uint32_t kKeypadAdd = 0xffab;
constexpr std::uint32_t kKeypadSubtract = 0xffad;
constexpr std::uint32_t kKeypad0 = 0xffb0;
constexpr std::uint32_t kKeypadInsert = 0xff9e;  // the keypad's 0 with Num Lock off

// Reload and print keys act only once the page has left them alone. Alt with an arrow acts only
// before the page. Any extra modifier turns a key into None, as Alt+F5, Ctrl+Shift+F5, Ctrl+Alt+R
// and Control|Other with R show. The keysym's letter case is ignored: 'R' with Control alone still
// reloads, and 'r' with Control|Shift still bypasses the cache. Only the modifier set decides
// whether Shift is held.
TEST(KeyActions, BrowserKeysActOnlyAtTheirMomentWithExactlyTheirModifiers) {
    const WindowAction none = WindowAction::None;
    const KeyRow rows[] = {
        // Reload: the page has these first.
        {"F5", kF5, None, none, WindowAction::Reload},
        {"Shift+F5", kF5, Shift, none, WindowAction::ReloadBypassingCache},
        {"Ctrl+F5", kF5, Control, none, WindowAction::ReloadBypassingCache},
        {"Alt+F5", kF5, Alt, none, none},
        {"Ctrl+Shift+F5", kF5, Control | Shift, none, none},
        {"Ctrl+R", 'r', Control, none, WindowAction::Reload},
        {"Ctrl+R with Caps Lock", 'R', Control, none, WindowAction::Reload},
        {"Ctrl+Shift+R", 'R', Control | Shift, none, WindowAction::ReloadBypassingCache},
        {"Ctrl+Shift+R with Caps Lock", 'r', Control | Shift, none, WindowAction::ReloadBypassingCache},
        {"Ctrl+Alt+R", 'r', Control | Alt, none, none},
        {"Super+Ctrl+R", 'r', Control | Other, none, none},
        {"R", 'r', None, none, none},
        {"Shift+R", 'R', Shift, none, none},
        {"the keyboard's Reload key", 0x1008ff73, None, none, WindowAction::Reload},
        // Print.
        {"Ctrl+P", 'p', Control, none, WindowAction::Print},
        {"Ctrl+P with Caps Lock", 'P', Control, none, WindowAction::Print},
        {"Ctrl+Shift+P", 'P', Control | Shift, none, none},
        {"P", 'p', None, none, none},
        // Back and forward: taken before the page, which never hands arrows back.
        {"Alt+Left", kLeft, Alt, WindowAction::Back, none},
        {"Alt+Right", kRight, Alt, WindowAction::Forward, none},
        {"Alt+keypad Left", kKeypadLeft, Alt, WindowAction::Back, none},
        {"Alt+keypad Right", kKeypadRight, Alt, WindowAction::Forward, none},
        {"Alt+keypad 4 (Num Lock on)", kKeypad4, Alt, none, none},
        {"Left", kLeft, None, none, none},
        {"Ctrl+Left (a word back in a text field)", kLeft, Control, none, none},
        {"Shift+Alt+Left", kLeft, Shift | Alt, none, none},
        {"Ctrl+Alt+Left", kLeft, Control | Alt, none, none},
        {"the keyboard's Back key", 0x1008ff26, None, none, WindowAction::Back},
        {"the keyboard's Forward key", 0x1008ff27, None, none, WindowAction::Forward},
        // Zoom keys change nothing.
        {"Ctrl+Plus", '+', Control | Shift, none, none},
        {"Ctrl+=", '=', Control, none, none},
        {"Ctrl+Minus", '-', Control, none, none},
        {"Ctrl+0", '0', Control, none, none},
        {"Ctrl+keypad Plus", kKeypadAdd, Control, none, none},
        {"Ctrl+keypad Minus", kKeypadSubtract, Control, none, none},
        {"Ctrl+keypad 0", kKeypad0, Control, none, none},
        {"Ctrl+keypad Insert", kKeypadInsert, Control, none, none},
    };
    // Both moments are checked for every row. A key that gives the right action at the wrong
    // moment therefore fails, even though its action is correct.
    for (const KeyRow& row : rows) {
        const KeyPress key{.keysym = row.keysym, .modifiers = row.modifiers};
        EXPECT_EQ(key_action(key, KeyMoment::BeforePage), row.before_page) << row.what;
        EXPECT_EQ(key_action(key, KeyMoment::LeftByPage), row.left_by_page) << row.what;
    }
}

// Only buttons 8 and 9 act, and only on a single press. A double press of 8, a triple press of 9,
// and a single press of buttons 1, 2, 3 or 10 all give None.
TEST(KeyActions, MouseBackAndForwardButtonsActOnASinglePressOnly) {
    struct Row {
        unsigned button;
        ButtonPress press;
        WindowAction action;
    };
    const Row rows[] = {
        {8, ButtonPress::Single, WindowAction::Back},
        {9, ButtonPress::Single, WindowAction::Forward},
        {8, ButtonPress::Double, WindowAction::None},
        {9, ButtonPress::Triple, WindowAction::None},
        {1, ButtonPress::Single, WindowAction::None},
        {2, ButtonPress::Single, WindowAction::None},
        {3, ButtonPress::Single, WindowAction::None},
        {10, ButtonPress::Single, WindowAction::None},
    };
    for (const Row& row : rows) {
        // The cast prints the press as its underlying number in the failure message.
        EXPECT_EQ(button_action(row.button, row.press), row.action)
            << "button " << row.button << ", press " << static_cast<int>(row.press);
    }
}

}  // namespace
}  // namespace shell::window
