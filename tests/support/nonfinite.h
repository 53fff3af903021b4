// The values the tests feed where a finite number is expected.
#pragma once

#include <limits>

namespace testsupport {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace testsupport
