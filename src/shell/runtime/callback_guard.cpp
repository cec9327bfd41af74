#include "shell/runtime/callback_guard.hpp"

#include <cstdlib>
#include <exception>
#include <string>

#include "shell/runtime/fatal.hpp"
#include "shell/runtime/fatal_report.hpp"

namespace shell::runtime {

void end_after_escaped_exception(std::exception_ptr exception, std::source_location where) noexcept {
    try {
        std::rethrow_exception(exception);
    } catch (const FatalError&) {
        // Reported where it was raised.
    } catch (const std::exception& error) {
        write_fatal_report(error.what(), where);
    } catch (...) {
        write_fatal_report("an exception of unknown type left a callback", where);
    }
    // The process ends here: unwinding further would cross C frames, and running exit handlers
    // from inside the engine's callback is not safe. Every report was written with write(2).
    std::_Exit(101);
}

}  // namespace shell::runtime
