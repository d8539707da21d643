// The user's base folders: only an absolute value of the variable counts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/xdg.h"

namespace platform {
namespace {

TEST(XdgBaseFolder, AbsoluteValuesOnlyElseUnderHome) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string expected;
    } cases[] = {
        {{{"XDG_DATA_HOME", "/srv/data"}, {"HOME", "/home/ann"}}, "/srv/data"},
        {{{"HOME", "/home/ann"}}, "/home/ann/.local/share"},                             // unset
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}}, "/home/ann/.local/share"},      // empty
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}}, "/home/ann/.local/share"},  // relative: invalid
        {{{"XDG_DATA_HOME", "./data"}, {"HOME", "/home/ann/"}}, "/home/ann/.local/share"},
        {{{"XDG_DATA_HOME", "~/data"}, {"HOME", "/home/ann"}}, "/home/ann/.local/share"},  // no shell expands it
        {{{"XDG_DATA_HOME", "/srv/data"}}, "/srv/data"},                                   // no home needed
        {{}, ""},                                                                          // nowhere at all
        {{{"HOME", "ann"}}, ""},                                                           // a relative home neither
    };
    for (const Case& c : cases) {
        const auto getenv = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(XdgBaseFolder("XDG_DATA_HOME", ".local/share", getenv), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace platform
