#pragma once
// Numbers as people write them in messages: 1, 0.5, 40 (not 1.000000).

#include <cstdio>
#include <string>

namespace sm {

inline std::string FormatNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

} // namespace sm
