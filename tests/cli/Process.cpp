#include "tests/cli/Process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/tarnel-e2e-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env)
{
    m_dir = tempDir();
    m_outPath = m_dir + "/stdout";
    m_errPath = m_dir + "/stderr";
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        int out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execv(args[0], args.data());
        _exit(127);
    }
}

Process::~Process()
{
    if (running()) {
        kill(m_pid, SIGKILL);
        wait(std::chrono::seconds(5));
    }
    ::unlink(m_outPath.c_str());
    ::unlink(m_errPath.c_str());
    ::rmdir(m_dir.c_str());
}

bool Process::running()
{
    if (m_status) {
        return false;
    }
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_endedAt = std::chrono::steady_clock::now();
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return r == 0;
}

std::optional<int> Process::wait(std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_status;
}

void Process::terminate()
{
    if (running()) {
        kill(m_pid, SIGTERM);
    }
}

std::optional<std::string> Process::firstLine(std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    do {
        std::string text = out();
        auto newline = text.find('\n');
        if (newline != std::string::npos) {
            return text.substr(0, newline);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end && running());
    std::string text = out();
    auto newline = text.find('\n');
    if (newline != std::string::npos) {
        return text.substr(0, newline);
    }
    return std::nullopt;
}

std::string Process::out() const
{
    return readFile(m_outPath);
}

std::string Process::err() const
{
    return readFile(m_errPath);
}

}  // namespace clitest
