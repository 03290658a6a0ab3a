#pragma once
// The one way level data is written out, so that a person can read it: objects one key to a
// line, and any array or small object that fits on one line (a vector, a colour, a list of
// names, a short call) kept there. Keys keep the order they were written in.

#include <nlohmann/json.hpp>

#include <string>

namespace sm {

/// Level data as written by hand: key order kept.
using OrderedJson = nlohmann::ordered_json;

/// `value` laid out with two-space indents, ending in a newline.
std::string LayOutJson(const OrderedJson& value);

} // namespace sm
