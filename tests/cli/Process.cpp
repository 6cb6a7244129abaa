#include "tests/cli/Process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

namespace {

// "NAME=value" of every variable the child gets: ours less TARNEL_COMn,
// TARNEL_DEV_DIR set to its own folder, then `env`.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& env,
                                          const std::string& devDir)
{
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string name = text.substr(0, equals);
        const bool comVariable = name.rfind("TARNEL_COM", 0) == 0 && name.size() > 10 &&
                                 name.find_first_not_of("0123456789", 10) == std::string::npos;
        if (!comVariable) {
            values[name] = text.substr(equals + 1);
        }
    }
    values["TARNEL_DEV_DIR"] = devDir;
    for (const auto& [name, value] : env) {
        values[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : values) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env, const std::string& terminal)
{
    m_dir = tempDir();
    m_outPath = m_dir + "/stdout";
    m_errPath = m_dir + "/stderr";
    m_devDir = m_dir + "/dev";
    if (::mkdir(m_devDir.c_str(), 0700) != 0) {
        throw std::runtime_error("mkdir failed");
    }
    // Everything the child needs is made before fork: after it, a child of
    // a threaded test may only make system calls.
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const std::vector<std::string> entries = childEnvironment(env, m_devDir);
    std::vector<char*> envp;
    for (const auto& e : entries) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        int out = -1;
        if (terminal.empty()) {
            out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            // A session of its own whose controlling terminal this is: the
            // window size and its changes reach the child as on a console.
            ::setsid();
            out = ::open(terminal.c_str(), O_RDWR);
        }
        int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(args[0], args.data(), envp.data());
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
    ::rmdir(m_devDir.c_str());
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
    signal(SIGTERM);
}

void Process::signal(int number)
{
    if (running()) {
        kill(m_pid, number);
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
