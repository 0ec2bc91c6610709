// tests/engine_process.h: the engine binary as a child process, driven through pipes.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class EngineProcess {
  public:
    // Starts the binary with the arguments, in workingDirectory when it is not empty.
    EngineProcess(const std::string& binary, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory = "");
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes the bytes as they are; false when the engine no longer reads.
    bool Write(const std::string& bytes);
    // Writes the text and a newline.
    bool Send(const std::string& line) { return Write(line + "\n"); }
    // Ends the engine's input.
    void CloseInput();
    // The next output line without its newline; false at the end of output or when none
    // arrives within the time limit.
    bool ReadLine(std::string& line, int timeoutMs = 10000);
    // What the engine has written but no ReadLine took yet, or else what a single read
    // returns once output arrives: text written in one write arrives whole. False at the end of
    // output or when nothing arrives within the time limit.
    bool ReadChunk(std::string& bytes, int timeoutMs = 10000);
    // Reads until a line equal to text; the lines before it (not the line itself) are appended
    // to before when given. False if the output ends or stalls first.
    bool ReadUntil(const std::string& text, std::vector<std::string>* before = nullptr,
                   int timeoutMs = 10000);
    // Waits for the engine to end; its exit status, or -1 when it was killed by a signal or did
    // not end within the time limit.
    int Wait(int timeoutMs = 10000);
    // Ends the engine at once, as a killed program ends: nothing of it runs afterwards.
    void Kill();
    // The process id, for a look at the process from outside (its memory in /proc).
    pid_t Pid() const { return pid_; }

  private:
    // One read of output into pending_; false when the output ended or stayed silent.
    bool ReadMore(int timeoutMs);
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    bool exited_ = false;
    int status_ = -1;
};
