#pragma once
// Reading the game's JSON documents (level data, scripts) as hostile input: a file is read
// only when it is a regular file of a bounded size, and the text is refused, with one
// LoadError naming the file, the place and what was expected, where the parser alone would
// take it silently or could not hold it: a key given twice, nesting deeper than any document
// needs, a number beyond the range of a double.

#include "engine/scene/Fields.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace sm {

/// No document the game reads nests deeper; the readers of what is nested recurse.
constexpr int kMaxJsonDepth = 64;
/// No document the game reads is larger (a long recording is some megabytes).
constexpr size_t kMaxJsonBytes = size_t(64) << 20;

/// The document in `text`; `file` names it in messages.
Json ReadJson(const std::string& text, const std::string& file);

/// The bytes of `path` when it is a regular file of at most kMaxJsonBytes; otherwise false
/// with what was expected of it in `problem`. Never blocks on a FIFO or reads a device.
bool ReadDocumentFile(const std::filesystem::path& path, std::string& text, std::string& problem);

} // namespace sm
