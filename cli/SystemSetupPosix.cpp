#include "cli/SystemSetup.h"

namespace cli {

struct CSystemSetup::State {};

CSystemSetup::CSystemSetup() = default;
CSystemSetup::~CSystemSetup() = default;

}  // namespace cli
