#include "platform/TestScript.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>

namespace platform {
namespace {

struct Script {
    bool active = false;
    std::deque<std::string> answers;
};

Script& script()
{
    static Script s = [] {
        Script loaded;
        if (const char* path = std::getenv("TARNEL_TEST_SCRIPT")) {
            loaded.active = true;
            std::ifstream in(path);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                if (!line.empty() && line[0] != '#') {
                    loaded.answers.push_back(line);
                }
            }
        }
        return loaded;
    }();
    return s;
}

const char* logPath()
{
    return std::getenv("TARNEL_TEST_LOG");
}

}  // namespace

bool testScriptActive()
{
    return script().active;
}

std::optional<std::string> nextTestAnswer()
{
    auto& s = script();
    if (s.answers.empty()) {
        return std::nullopt;
    }
    std::string answer = std::move(s.answers.front());
    s.answers.pop_front();
    return answer;
}

bool testLogActive()
{
    return logPath() != nullptr;
}

void testLog(std::string_view line)
{
    const char* path = logPath();
    if (!path) {
        return;
    }
    static std::mutex mutex;  // the repaint log writes from the UI thread only, but be safe
    std::lock_guard lock(mutex);
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
}

std::string escapeForLog(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
