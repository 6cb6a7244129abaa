#include "cli/SystemSetup.h"

namespace cli {

struct CSystemSetup::State {};

CSystemSetup::CSystemSetup() = default;
CSystemSetup::~CSystemSetup() = default;

std::vector<std::string> CSystemSetup::arguments(int argc, char** argv) const
{
    return {argv, argv + argc};
}

}  // namespace cli
