#pragma once
// Tables of bad documents: each must be refused with one LoadError whose message holds every
// word the case lists, and must leave no object behind.

#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sm::test {

struct BadCase {
    const char* name;
    std::string text;
    std::vector<std::string> words; // each must appear in the message
};

inline void ExpectRefused(std::span<const BadCase> cases,
                          const std::function<void(const std::string&)>& load) {
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = HandleTable::LiveCount();
        try {
            load(c.text);
            ADD_FAILURE() << "loaded without complaint";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            for (const std::string& w : c.words)
                EXPECT_NE(msg.find(w), std::string::npos) << "missing \"" << w << "\" in: " << msg;
        }
        EXPECT_EQ(HandleTable::LiveCount(), before) << "nothing half-built is left behind";
    }
}

} // namespace sm::test
