#include "transport/PortNames.h"

namespace transport {

int comNumber(const std::string& name)
{
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name.size() > 12) {
        return 0;
    }
    const std::string digits = name.substr(3);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') {
        return 0;
    }
    return std::stoi(digits);
}

}  // namespace transport
