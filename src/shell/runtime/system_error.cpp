/*
 * Turns an errno value into a kind name, the C library's message, and two formatted texts. `kind`
 * looks the code up in a fixed table and `message` asks strerror_r; `debug_text` and `text` build
 * on those two.
 */
#include "shell/runtime/system_error.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace shell::runtime {

namespace {

// Searched in order and the first match wins; EPERM and EACCES share PermissionDenied. The
// declared size must equal the entry count, which is 33.
constexpr std::array<std::pair<int, std::string_view>, 33> kKinds{{
    {EPERM, "PermissionDenied"},      {EACCES, "PermissionDenied"},
    {ENOENT, "NotFound"},             {EINTR, "Interrupted"},
    {E2BIG, "ArgumentListTooLong"},   {EAGAIN, "WouldBlock"},
    {ENOMEM, "OutOfMemory"},          {EBUSY, "ResourceBusy"},
    {EEXIST, "AlreadyExists"},        {EXDEV, "CrossesDevices"},
    {ENOTDIR, "NotADirectory"},       {EISDIR, "IsADirectory"},
    {EINVAL, "InvalidInput"},         {ETXTBSY, "ExecutableFileBusy"},
    {EFBIG, "FileTooLarge"},          {ENOSPC, "StorageFull"},
    {ESPIPE, "NotSeekable"},          {EROFS, "ReadOnlyFilesystem"},
    {EMLINK, "TooManyLinks"},         {EPIPE, "BrokenPipe"},
    {EDEADLK, "Deadlock"},            {ENAMETOOLONG, "InvalidFilename"},
    {ENOSYS, "Unsupported"},          {ENOTEMPTY, "DirectoryNotEmpty"},
    {ELOOP, "FilesystemLoop"},        {EADDRINUSE, "AddrInUse"},
    {EADDRNOTAVAIL, "AddrNotAvailable"}, {ENETDOWN, "NetworkDown"},
    {ENETUNREACH, "NetworkUnreachable"}, {ECONNABORTED, "ConnectionAborted"},
    {ECONNRESET, "ConnectionReset"},  {ETIMEDOUT, "TimedOut"},
    {ECONNREFUSED, "ConnectionRefused"},
}};

}  // namespace

SystemError SystemError::last() { return SystemError{.code = errno}; }

std::string_view SystemError::kind() const {
    // Linear search; for example, code 13 (EACCES on Linux) gives PermissionDenied.
    for (const auto& [code_value, name] : kKinds) {
        if (code_value == code) return name;
    }
    // Any code not in the table, including 0, lands here.
    return "Uncategorized";
}

std::string SystemError::message() const {
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    std::array<char, 256> buffer{};
    // The returned pointer is copied into the std::string before `buffer` goes out of scope.
    return strerror_r(code, buffer.data(), buffer.size());
}

std::string SystemError::debug_text() const {
    std::string out = "Os { code: " + std::to_string(code) + ", kind: ";
    out += kind();
    out += ", message: \"";
    for (const char c : message()) {
        // Quotes and backslashes in the message get a backslash in front, so the quoted field ends
        // where it should.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += "\" }";
    return out;
}

std::string SystemError::text() const {
    return message() + " (os error " + std::to_string(code) + ")";
}

}  // namespace shell::runtime
