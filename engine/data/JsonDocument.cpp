/*
 * Reads a document file within a size bound and turns JSON text into a Json value, refusing what a
 * plain parse would let through, such as repeated keys. The two steps are separate:
 * ReadDocumentFile reports failure by its return value and a phrase for the caller's message,
 * while ReadJson throws LoadError with the file and path. Parsing is driven by events: the builder
 * keeps a stack of open containers, places each value in the innermost one and derives the path of
 * a refusal from the stack.
 */
#include "engine/data/JsonDocument.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sm {

namespace {

/// Builds the document from the parser's events, keeping the path to where it stands so that
/// a refusal can name it.
class DocumentBuilder {
public:
    DocumentBuilder(const std::string& text, const std::string& file) : text_(text), file_(file) {}

    Json Take() { return std::move(root_); }

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(Json::number_integer_t v) { return Put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(v); }
    bool string(std::string& v) { return Put(std::move(v)); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    // Checked before the value arrives, because Place assigns through operator[] and would
    // silently replace the earlier value. The key then waits in key_ for that value.
    bool key(std::string& k) {
        if (open_.back().value->contains(k))
            Refuse(Here() + "/" + k, "each key once, but \"" + Short(k) + "\" is given twice");
        key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& e) {
        size_t line = 1, col = 1;
        for (size_t i = 0; i + 1 < position && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string why = e.id == 406 ? " (a number beyond the range of numbers)" : "";
        Refuse("", "not valid JSON at line " + std::to_string(line) + ", column " +
                       std::to_string(col) + why);
    }

private:
    // The pointer stays valid while the container is open: its parent gains no further element
    // until it is closed, so the parent's storage does not move.
    struct Open_ {
        Json* value;
        std::string segment; // where it stands in its parent
    };

    /// Where the next value goes, as a path segment.
    std::string NextSegment() const {
        if (open_.empty())
            return "";
        const Json& top = *open_.back().value;
        return top.is_array() ? std::to_string(top.size()) : key_;
    }

    // Puts the value into the innermost open container, or makes it the root when none is open,
    // and returns its final address, which Open needs for the stack.
    Json* Place(Json v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *open_.back().value;
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        return &(top[key_] = std::move(v));
    }

    bool Put(Json v) {
        Place(std::move(v));
        return true;
    }

    bool Open(Json empty) {
        std::string segment = NextSegment();
        // Tested before the container is added, so exactly kMaxJsonDepth containers may be open at
        // once. Plain values inside the deepest one are still accepted.
        if (open_.size() >= static_cast<size_t>(kMaxJsonDepth))
            Refuse(Here() + "/" + Short(segment),
                   "at most " + std::to_string(kMaxJsonDepth) + " levels of nesting");
        Json* placed = Place(std::move(empty));
        open_.push_back({placed, std::move(segment)});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    std::string Here() const {
        std::string p;
        // Starts at 1 because the root's segment is empty. With the third element of "items" open,
        // the path is "/items/2".
        for (size_t i = 1; i < open_.size(); ++i) {
            p += '/';
            p += Short(open_[i].segment);
        }
        return p;
    }

    /// A key as a message quotes it: long ones cut short.
    static std::string Short(const std::string& key) {
        constexpr size_t kMost = 40;
        return key.size() <= kMost ? key : key.substr(0, kMost) + "...";
    }

    // Leaves the parser by exception, so no handler has to return false to stop it.
    [[noreturn]] void Refuse(const std::string& path, const std::string& expected) const {
        throw LoadError(file_, path, expected);
    }

    // References, so the text and file name must outlive the builder; ReadJson keeps it within one
    // call.
    const std::string& text_;
    const std::string& file_;
    Json root_;
    std::vector<Open_> open_;
    std::string key_;
};

} // namespace

Json ReadJson(const std::string& text, const std::string& file) {
    DocumentBuilder builder(text, file);
    // The result can be ignored: the handlers return true or throw, and a syntax error ends in
    // parse_error, which throws.
    Json::sax_parse(text, &builder);
    return builder.Take();
}

// On failure returns false with problem set to what was expected, worded to follow on in a
// message; text may then hold partial content.
bool ReadDocumentFile(const std::filesystem::path& path, std::string& text, std::string& problem) {
    // Non-blocking, so that a FIFO in the file's place cannot hang the run.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = "a readable file";
        return false;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asked of the open descriptor, not the path, so the file examined is the one that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "a regular file (not a device, FIFO or folder)";
        return false;
    }
    const std::string tooLarge =
        "a file of at most " + std::to_string(kMaxJsonBytes >> 20) + " MiB";
    if (static_cast<uint64_t>(st.st_size) > kMaxJsonBytes) {
        problem = tooLarge;
        return false;
    }
    // One byte beyond the bound tells a file that grew since fstat.
    text.assign(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t done = 0;
    // Reads until end of file or past the bound, as one read may return less than asked. A file of
    // 100 bytes gets a buffer of 101: the first read may fill 100, and the next returns 0 and ends
    // the loop.
    while (done < text.size() && done <= kMaxJsonBytes) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = "a readable file";
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        // A full buffer means the file grew, so it doubles, but never beyond one byte over the
        // bound, which is enough to detect an oversized file.
        if (done == text.size() && done <= kMaxJsonBytes)
            text.resize(std::min(text.size() * 2, kMaxJsonBytes + 1));
    }
    if (done > kMaxJsonBytes) {
        problem = tooLarge;
        return false;
    }
    // Drops the unread tail, including the extra byte, so that no zero bytes reach the parser as
    // text.
    text.resize(done);
    return true;
}

} // namespace sm
