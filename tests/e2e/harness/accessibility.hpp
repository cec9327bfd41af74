#pragma once

// The widgets of a running program, read and pressed through the accessibility bus that the
// world's session bus starts (at-spi's launcher), as a screen reader or a test robot does. The
// program under test must not have NO_AT_BRIDGE=1 in its environment (TestUser::environment does
// not set it): GTK then registers its widgets on that bus by itself.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/world.hpp"

namespace qel::e2e {

struct AccessibleWidget {
    std::string role;  // AT-SPI's role name: "push button", "label", "info bar", "menu item", ...
    std::string name;  // the accessible name (a button's or a label's text)
};

class Accessibility {
public:
    // Connects this test process to the world's accessibility bus (once); nullptr with the reason.
    static Accessibility* get(World& world, std::string& why_not);

    // Every showing widget of the program with process id `pid`, depth first; the web page's own
    // content (another process's tree) is left out.
    std::vector<AccessibleWidget> widgets(pid_t pid);

    // Waits up to `limit` for a showing widget of `pid` with role `role` whose name contains
    // `name_part`; gives its whole name, or nullopt.
    std::optional<std::string> wait_for(pid_t pid, std::string_view role, std::string_view name_part,
                                        std::chrono::milliseconds limit);

    // As wait_for, then performs the widget's first action ("click" for buttons and menu items).
    // False with the reason in `why`.
    bool press(pid_t pid, std::string_view role, std::string_view name_part,
               std::chrono::milliseconds limit, std::string& why);

private:
    Accessibility() = default;
};

// "role 'name'" lines of `widgets`, for a failure message.
std::string describe(const std::vector<AccessibleWidget>& widgets);

}  // namespace qel::e2e
