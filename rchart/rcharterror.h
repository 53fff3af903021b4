// The chart's own failure; what() is the message shown to the user.
#pragma once

#include <stdexcept>

class ERChartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
