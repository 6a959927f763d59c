/*
 * Formats the number in scientific notation and cuts that text apart: 1234.5 at precision 3
 * becomes 1.23e+03, hence digits 123 and exponent 3.
 */
#include "game/state/DecimalDigits.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

DecimalDigits DecimalDigits::of(float v, int precision) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision - 1);
    const std::string_view text(buf, std::size_t(r.ptr - buf));
    const auto e = text.find('e');
    DecimalDigits d;
    d.digits = std::string(text.substr(0, 1));
    if (e > 1) d.digits += text.substr(2, e - 2);
    const char* p = text.data() + e + 1;
    // std::from_chars accepts a minus sign but no plus.
    if (*p == '+') ++p;
    std::from_chars(p, text.data() + text.size(), d.exponent);
    return d;
}
