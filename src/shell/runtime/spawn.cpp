/*
 * Starts a pthread with a chosen stack size and reports whether its body ended normally.
 * `NativeThread::start` moves the name and body into a heap `Start` whose ownership passes to the
 * new thread. That thread names itself, runs the body, and sets a shared flag only when the body
 * returned. `join` waits for the thread and reads the flag, and the destructor joins as well.
 */
#include "shell/runtime/spawn.hpp"

#include <exception>
#include <source_location>

#include "shell/runtime/fatal.hpp"
#include "shell/runtime/fatal_report.hpp"
#include "shell/runtime/thread_names.hpp"

namespace shell::runtime::detail {

// What the new thread receives: its name, its body and where to say how the body ended.
struct NativeThread::Start {
    std::string name;
    std::function<void()> body;
    std::shared_ptr<bool> succeeded;

    static void* run(void* raw) {
        // Owned here so the Start is freed when the thread ends, however the body ended.
        std::unique_ptr<Start> start(static_cast<Start*>(raw));
        name_current_thread(start->name);
        try {
            // Any exception leaves the flag false; a FatalError passes without a new report, and
            // other exceptions get one written from this thread.
            start->body();
            *start->succeeded = true;
        } catch (const FatalError&) {
            // The report was written where the error was met.
        } catch (const std::exception& error) {
            write_fatal_report(std::string("the thread ended with an exception: ") + error.what(),
                               std::source_location::current());
        } catch (...) {
            write_fatal_report("the thread ended with an exception of unknown type",
                               std::source_location::current());
        }
        return nullptr;
    }
};

Result<NativeThread, SystemError> NativeThread::start(std::string name, std::size_t stack_size,
                                                      std::function<void()> body) {
    // Shared between the thread and the handle; pthread_join orders the thread's write before join
    // reads it.
    auto succeeded = std::make_shared<bool>(false);
    auto start = std::make_unique<Start>(
        Start{.name = std::move(name), .body = std::move(body), .succeeded = succeeded});

    pthread_attr_t attributes;
    if (const int code = pthread_attr_init(&attributes); code != 0) {
        return Failure{SystemError{.code = code}};
    }
    // A stack size the system rejects, for example one below its minimum, skips pthread_create and
    // is returned as the error.
    int code = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t handle{};
    if (code == 0) code = pthread_create(&handle, &attributes, &Start::run, start.get());
    pthread_attr_destroy(&attributes);
    // On failure `start` still owns the Start and frees it; ownership is released only once the
    // thread exists.
    if (code != 0) return Failure{SystemError{.code = code}};
    start.release();  // the thread owns it now
    return NativeThread(handle, std::move(succeeded));
}

NativeThread::NativeThread(pthread_t handle, std::shared_ptr<bool> succeeded)
    : handle_(handle), succeeded_(std::move(succeeded)) {}

// The source is left with no handle, so its destructor does not join, and its join returns false
// because its flag pointer is empty.
NativeThread::NativeThread(NativeThread&& other) noexcept
    : handle_(std::exchange(other.handle_, std::nullopt)),
      succeeded_(std::move(other.succeeded_)) {}

NativeThread::~NativeThread() { join(); }

bool NativeThread::join() {
    if (handle_) {
        pthread_join(*handle_, nullptr);
        handle_.reset();
    }
    // True only after a normal end; a second call does not wait again and gives the same answer.
    return succeeded_ && *succeeded_;
}

}  // namespace shell::runtime::detail
