// Standard input of the test binary replaced by a pipe for the lifetime of the object, so that
// a test can feed the lines the engine reads or polls for.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class InputPipe {
  public:
    InputPipe() {
        saved_ = dup(0);
        int ends[2];
        if (pipe(ends) != 0) return;
        dup2(ends[0], 0);
        close(ends[0]);
        writer_ = ends[1];
        std::setvbuf(stdin, nullptr, _IONBF, 0);
    }
    ~InputPipe() {
        CloseWriter();
        dup2(saved_, 0);
        close(saved_);
        std::clearerr(stdin);
    }
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    void Write(const std::string& text) {
        ASSERT_EQ(write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The reader then meets the end of input.
    void CloseWriter() {
        if (writer_ >= 0) close(writer_);
        writer_ = -1;
    }

  private:
    int saved_ = -1;
    int writer_ = -1;
};
