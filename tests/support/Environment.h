#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Environment variables of a test: the code under test finds ports, folders
// and scripts by them.
namespace testsupport {

// Names with the value to set, or none to remove the variable.
using Variables = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Sets the variables for its lifetime and then puts back what was there
// (in reverse order, so a name given twice ends as it began).
class CScopedEnvironment {
public:
    explicit CScopedEnvironment(const Variables& values);
    CScopedEnvironment(const std::string& name, const std::optional<std::string>& value);
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    Variables m_saved;
};

// The value of a variable now, none when it is not set.
std::optional<std::string> environmentValue(const std::string& name);

// A path in `folder` where no device is, for TARNEL_COM<n>:
// "<folder>/no-such-port-<n>".
std::string unopenablePort(const std::string& folder, int comNumber);
// TARNEL_COM1 to TARNEL_COM10 at such paths: no port name reaches a device
// of the machine, only those the test points at its own afterwards.
Variables unopenablePorts(const std::string& folder);

}  // namespace testsupport
