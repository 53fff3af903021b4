// A floating-point fault (invalid operation, division by zero, overflow)
// detected after a computation; what() names the fault.
#pragma once

#include <stdexcept>

class FloatingPointError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
