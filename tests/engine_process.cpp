/*
 * Runs a program as a child process with its standard input and output joined to two pipes, so
 * that a test can talk to it with time limits. Bytes read from the child gather in pending_, from
 * which lines or whole chunks are then taken, so the reading calls can be mixed without losing
 * text. A descriptor of -1 marks a closed pipe end, and exited_ records that the child has been
 * reaped, after which its process id must not be waited for or signalled again.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as a wait without end.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

EngineProcess::EngineProcess(const std::string& binary, const std::vector<std::string>& arguments,
                             const std::string& workingDirectory) {
    // A write to an engine that has ended must fail, not kill the test binary.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec drops the child's spare pipe ends at execv, while the dup2 copies on 0 and 1
    // stay open. A child still holding the write end of its own input would never see that input
    // end.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its copy of the output's write end, or read would not report the end
    // of output once the child is gone.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

EngineProcess::~EngineProcess() {
    // Closing the input first lets a child that stops at end of input leave by itself within the
    // five seconds.
    CloseInput();
    if (pid_ > 0 && !exited_ && Wait(5000) == -1 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

bool EngineProcess::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (input_ >= 0 && done < bytes.size()) {
        ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return input_ >= 0;
}

void EngineProcess::CloseInput() {
    if (input_ < 0) return;
    close(input_);
    input_ = -1;
}

bool EngineProcess::ReadMore(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_ >= 0) {
        pollfd ready{output_, POLLIN, 0};
        int waiting = poll(&ready, 1, MillisecondsLeft(deadline));
        if (waiting < 0 && errno == EINTR) continue;
        if (waiting <= 0) return false;
        char buffer[4096];
        ssize_t n = read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Text already in pending_ survives the close and can still be taken.
        if (n <= 0) {
            close(output_);
            output_ = -1;
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

bool EngineProcess::ReadLine(std::string& line, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t end = pending_.find('\n');
        // With "a\nbc" pending, line becomes "a" and "bc" stays for the next call. An unfinished
        // last line is not returned here, but ReadChunk can take it.
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (!ReadMore(MillisecondsLeft(deadline))) return false;
    }
}

bool EngineProcess::ReadChunk(std::string& bytes, int timeoutMs) {
    if (pending_.empty() && !ReadMore(timeoutMs)) return false;
    bytes.swap(pending_);
    pending_.clear();
    return true;
}

bool EngineProcess::ReadUntil(const std::string& text, std::vector<std::string>* before,
                              int timeoutMs) {
    // One deadline covers all the lines, so steady output cannot extend the wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (ReadLine(line, MillisecondsLeft(deadline))) {
        if (line == text) return true;
        if (before != nullptr) before->push_back(line);
    }
    return false;
}

void EngineProcess::Kill() {
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
    status_ = -1;
}

int EngineProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!exited_) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // A timeout leaves exited_ false, so a later Wait can still collect the status.
        if (done < 0 || MillisecondsLeft(deadline) == 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}
