// One input is a script or a recorded session: it must be read, or refused with a LoadError.
// Any other way out is a finding.

#include "app/Script.h"
#include "engine/scene/Fields.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        sm::app::ParseScript(text, "fuzz.json");
    } catch (const sm::LoadError&) {
        // A clean refusal: file, JSON path and what was expected.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not a clean refusal: %s\n", e.what());
        std::abort();
    }
    return 0;
}
