#include "engine/data/JsonLayout.h"

namespace sm {

namespace {
// Past this column a value that could sit on one line is opened up instead.
constexpr size_t kLineWidth = 100;

// Arrays of plain values and of such arrays (points, colour keys), and objects of plain values
// only, read well on one line; anything holding an object with objects inside does not.
bool Flat(const OrderedJson& v, int depth = 0) {
    if (!v.is_structured())
        return true;
    if (depth > 1)
        return false;
    for (const auto& item : v)
        if (item.is_object() ? (v.is_object() || !Flat(item, depth + 1)) : !Flat(item, depth + 1))
            return false;
    return true;
}

// One line: the library's compact form with a space after each separator.
std::string Inline(const OrderedJson& v) {
    if (!v.is_structured())
        return v.dump();
    const bool array = v.is_array();
    std::string s(1, array ? '[' : '{');
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first)
            s += ", ";
        first = false;
        if (!array)
            s += OrderedJson(it.key()).dump() + ": ";
        s += Inline(*it);
    }
    s += array ? ']' : '}';
    return s;
}

void Write(const OrderedJson& v, size_t indent, size_t used, std::string& out) {
    if (!v.is_structured() || v.empty() || (Flat(v) && used + Inline(v).size() <= kLineWidth)) {
        out += Inline(v);
        return;
    }
    const bool array = v.is_array();
    const std::string pad(indent + 2, ' ');
    out += array ? "[\n" : "{\n";
    for (auto it = v.begin(); it != v.end(); ++it) {
        out += pad;
        size_t lead = pad.size();
        if (!array) {
            const std::string key = OrderedJson(it.key()).dump() + ": ";
            out += key;
            lead += key.size();
        }
        Write(*it, indent + 2, lead + 1, out);
        if (std::next(it) != v.end())
            out += ',';
        out += '\n';
    }
    out += std::string(indent, ' ') + (array ? ']' : '}');
}
} // namespace

std::string LayOutJson(const OrderedJson& value) {
    std::string out;
    Write(value, 0, 0, out);
    out += '\n';
    return out;
}

} // namespace sm
