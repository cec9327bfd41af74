#pragma once

// Sends standard error to a temporary file for the life of the object, so that a test can read
// what the code under test wrote there.

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace qel_test {

class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO)) {
        if (file_ == nullptr || saved_ < 0) throw std::runtime_error("cannot capture stderr");
        std::fflush(stderr);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() {
        restore();
        std::fclose(file_);
    }

    // Stops capturing and gives everything written meanwhile.
    std::string finish() {
        restore();
        std::string text;
        std::rewind(file_);
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, count);
        return text;
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    std::FILE* file_;
    int saved_;
};

}  // namespace qel_test
