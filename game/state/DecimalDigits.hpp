#pragma once
#include <string>

// The significant decimal digits of |v| rounded to `precision` of them, and the decimal exponent of
// the first: |v| = d.ddd * 10^exponent. For finite values.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;

    static DecimalDigits of(float v, int precision);
};
