// Replaces the global allocation functions so that a failed allocation ends the process at once:
// "memory allocation of N bytes failed", then the backtrace or the note on how to ask for one,
// then abort(). The nothrow forms still give a null pointer, as their callers expect. Nothing
// here allocates on the failure path. Linked only into executables (the program and the tests
// that check this), never into the shell's libraries.

#include <cstdlib>
#include <new>

#include "shell/runtime/backtrace.hpp"

namespace {

// Writes `value` in decimal into the end of `buffer`; returns where the digits start.
char* format_decimal(std::size_t value, char* end) {
    char* cursor = end;
    do {
        *--cursor = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return cursor;
}

[[noreturn]] void allocation_failed(std::size_t size) noexcept {
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* const start = format_decimal(size, end);
    shell::runtime::write_to_stderr("memory allocation of ");
    shell::runtime::write_to_stderr(std::string_view(start, static_cast<std::size_t>(end - start)));
    shell::runtime::write_to_stderr(" bytes failed\n");
    if (shell::runtime::backtraces_requested()) {
        shell::runtime::write_backtrace();
    } else {
        shell::runtime::write_to_stderr(shell::runtime::kBacktraceNote);
    }
    std::abort();
}

void* allocate(std::size_t size) noexcept {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) allocation_failed(size);
    return memory;
}

void* try_allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
    return rounded < size ? nullptr : std::aligned_alloc(align, rounded);
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    void* memory = try_allocate_aligned(size, alignment);
    if (memory == nullptr) allocation_failed(size);
    return memory;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms keep their contract: the caller asked to be told, so it gets a null pointer.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return try_allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return try_allocate_aligned(size, alignment);
}

// The matching releases: every form above comes from malloc or aligned_alloc.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
