// The files of a scene: the scene document, the files it includes, and the templates and
// resources they define by name.

#include "engine/data/internal/SceneBuilder.h"

#include "engine/data/JsonDocument.h"
#include "engine/data/KeyCheck.h"

namespace sm {

namespace fs = std::filesystem;

namespace {

// Judges the path by its text alone, without touching the disk. Any ".." component is refused,
// even in "a/../b", which would stay inside; a name such as "..a" passes, because whole components
// are compared.
bool SafeRelativePath(const std::string& p) {
    fs::path path(p);
    if (p.empty() || path.is_absolute())
        return false;
    for (auto& part : path)
        if (part == "..")
            return false;
    return true;
}

} // namespace

// The document is stored in docs_ and returned by reference, because CollectDefinitions keeps
// pointers into it that are read long after this call.
const Json& SceneBuilder::Parse(const std::string& text, const std::string& file) {
    docs_.push_back(ReadJson(text, file));
    return docs_.back();
}

const Json& SceneBuilder::ReadFile(const std::string& rel) {
    fs::path p = data_.DataDir() / rel;
    std::string text, problem;
    if (!ReadDocumentFile(p, text, problem))
        Fail(problem + " \"" + p.string() + "\"");
    return Parse(text, p.string());
}

// Reads each listed file in order and adds its definitions to the shared tables. Only the two
// definition sections are taken from an included file, so includes do not nest.
void SceneBuilder::ReadIncludes(const Json& list) {
    Scope at(*this, "include");
    Expect(list.is_array(), "a list of file names", list);
    for (size_t i = 0; i < list.size(); ++i) {
        Scope item(*this, i);
        Expect(list[i].is_string() && SafeRelativePath(list[i].get<std::string>()),
               "a file name inside the data folder", list[i]);
        const std::string& rel = list[i].get<std::string>();
        const Json& doc = ReadFile(rel);
        // Entered only after the file has been read: a file that cannot be opened is reported at
        // its entry in the list, while faults in its content are reported against the file itself.
        Place inFile(*this, {(data_.DataDir() / rel).string(), {}});
        if (!doc.is_object())
            Fail("a template document (a JSON object)");
        CheckKeys(doc, *this, {"templates", "resources"});
        CollectDefinitions(doc);
    }
}

// Enters each definition in its table by name without parsing its body. Since the tables are
// shared by all documents, a name must be unique across files, not just within one.
void SceneBuilder::CollectDefinitions(const Json& doc) {
    for (const char* section : {"templates", "resources"}) {
        if (!doc.contains(section))
            continue;
        const Json& defs = doc[section];
        Scope at(*this, section);
        Expect(defs.is_object(), std::string("an object of named ") + section, defs);
        const bool templates = std::string(section) == "templates";
        // Templates and resources have separate tables, so one name may stand once in each.
        auto& table = templates ? templateDefs_ : resourceDefs_;
        for (auto& [name, def] : defs.items()) {
            Scope entry(*this, name);
            if (table.count(name))
                Fail("a unique name, but \"" + name + "\" is defined twice (also in " +
                     table[name].where.file + ")");
            Expect(def.is_object(), "an object", def);
            // Only resources must state a kind; a template's body is left for ParseObject to
            // judge.
            if (!templates && (!def.contains("kind") || !def["kind"].is_string())) {
                Scope kind(*this, "kind");
                Fail("a \"kind\" (mesh, material, clip, ...)");
            }
            // Holds a pointer to the JSON, not a copy, together with the place it was found, so
            // that later messages can name the defining file.
            table[name] = Def{&def, Here()};
            if (templates && def.contains("generator"))
                toGenerate_.insert(name);
        }
    }
}

} // namespace sm
