#include "tests/support/Environment.h"

#include <cstdlib>

namespace testsupport {
namespace {

void put(const std::string& name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

CScopedEnvironment::CScopedEnvironment(const Variables& values)
{
    for (const auto& [name, value] : values) {
        m_saved.emplace_back(name, environmentValue(name));
        put(name, value);
    }
}

CScopedEnvironment::CScopedEnvironment(const std::string& name,
                                       const std::optional<std::string>& value)
    : CScopedEnvironment(Variables{{name, value}})
{
}

CScopedEnvironment::~CScopedEnvironment()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        put(it->first, it->second);
    }
}

std::optional<std::string> environmentValue(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string unopenablePort(const std::string& folder, int comNumber)
{
    return folder + "/no-such-port-" + std::to_string(comNumber);
}

Variables unopenablePorts(const std::string& folder)
{
    Variables values;
    for (int n = 1; n <= 10; ++n) {
        values.emplace_back("TARNEL_COM" + std::to_string(n), unopenablePort(folder, n));
    }
    return values;
}

}  // namespace testsupport
