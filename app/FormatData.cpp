// format_data: lays out the level data's JSON files the one readable way
// (engine/data/JsonLayout.h).
//   format_data DIR|FILE...           rewrites every .json file that is laid out otherwise
//   format_data --check DIR|FILE...   changes nothing; names each such file, exit status 1

#include "engine/data/JsonLayout.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> JsonFiles(const fs::path& root) {
    std::vector<fs::path> files;
    if (fs::is_directory(root)) {
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() == ".json")
                files.push_back(e.path());
    } else {
        files.push_back(root);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// 0 laid out already, 1 laid out otherwise (rewritten unless checking), 2 unreadable.
int Format(const fs::path& file, bool check) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
        return 2;
    }
    const std::string before = text.str();
    std::string after;
    try {
        after = sm::LayOutJson(sm::OrderedJson::parse(before));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        return 2;
    }
    if (after == before)
        return 0;
    if (check) {
        std::fprintf(stderr, "%s: not laid out as scripts/format-data writes it\n", file.c_str());
        return 1;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << after;
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", file.c_str());
        return 2;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<fs::path> roots;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else
            roots.emplace_back(argv[i]);
    }
    if (roots.empty()) {
        std::fprintf(stderr, "usage: format_data [--check] DIR|FILE...\n");
        return 64;
    }
    int worst = 0;
    for (const fs::path& root : roots)
        for (const fs::path& file : JsonFiles(root))
            worst = std::max(worst, Format(file, check));
    return check ? worst : (worst == 2 ? 2 : 0);
}
