#include "tests/support/Process.h"

#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/WaitUntil.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// "NAME=value" of every variable the child gets: ours less TARNEL_COMn,
// TARNEL_DEV_DIR set to its own folder, XDG_CONFIG_HOME to one that is not
// there (no ports file of the user's), then `env`.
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
    values["XDG_CONFIG_HOME"] = devDir + "/no-config";
    for (const auto& [name, value] : env) {
        values[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : values) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

std::optional<std::string> firstLineOf(const std::string& text)
{
    const auto newline = text.find('\n');
    if (newline == std::string::npos) {
        return std::nullopt;
    }
    return text.substr(0, newline);
}

}  // namespace

CProcess::CProcess(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env, const std::string& terminal)
{
    const std::string outPath = m_dir.file("stdout");
    const std::string errPath = m_dir.file("stderr");
    const std::string devDir = m_dir.file("dev");
    if (::mkdir(devDir.c_str(), 0700) != 0) {
        throw std::runtime_error("mkdir failed");
    }
    // Everything the child needs is made before fork: after it, a child of
    // a threaded test may only make system calls.
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const std::vector<std::string> entries = childEnvironment(env, devDir);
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
            out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            // A session of its own whose controlling terminal this is: the
            // window size and its changes reach the child as on a console.
            ::setsid();
            out = ::open(terminal.c_str(), O_RDWR);
        }
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
}

CProcess::~CProcess()
{
    if (running()) {
        kill(m_pid, SIGKILL);
        wait(5s);
    }
}

bool CProcess::running()
{
    if (m_status) {
        return false;
    }
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_endedAt = std::chrono::steady_clock::now();
        m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return r == 0;
}

std::optional<int> CProcess::wait(std::chrono::milliseconds limit)
{
    waitUntil([this] { return !running(); }, limit, 5ms);
    return m_status;
}

void CProcess::terminate()
{
    signal(SIGTERM);
}

void CProcess::signal(int number)
{
    if (running()) {
        kill(m_pid, number);
    }
}

std::optional<std::string> CProcess::firstLine(std::chrono::milliseconds limit)
{
    waitUntil([this] { return firstLineOf(out()) || !running(); }, limit, 5ms);
    return firstLineOf(out());
}

std::string CProcess::out() const
{
    return readFile(m_dir.file("stdout"));
}

std::string CProcess::err() const
{
    return readFile(m_dir.file("stderr"));
}

ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    CProcess child(argv, env);
    ProgramRun run;
    const std::optional<int> status = child.wait(limit);
    run.hung = !status;
    run.exitCode = status ? *status : -1;
    run.signal = child.endedBySignal();
    run.out = child.out();
    run.err = child.err();
    run.endedAt = status ? child.endedAt() : std::chrono::steady_clock::now();
    run.wall = std::chrono::duration_cast<std::chrono::milliseconds>(run.endedAt - start);
    return run;
}

NobodyRun runAsNobody(const std::function<std::string()>& task)
{
    constexpr int kNoNobody = 3;
    NobodyRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(kNoNobody);
        }
        const std::string text = task();
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        run.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.gaveUpRoot = run.exitStatus != kNoNobody;
    return run;
}

std::string unreachableAsNobody(const std::vector<std::string>& paths)
{
    const NobodyRun run = runAsNobody([&paths] {
        for (const std::string& path : paths) {
            // access() checks with the real user, which the child has become.
            if (::access(path.c_str(), R_OK) != 0) {
                return path;
            }
        }
        return std::string();
    });
    return run.gaveUpRoot ? run.text : std::string();
}

}  // namespace testsupport
