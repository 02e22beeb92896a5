// Where the status line looks once a modal box has closed: where the window
// system says the pointer is, or, where it says nothing, where it was last seen.

#include "Forms.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PointerPlace, KnownWhereTheWindowSystemTellsIt)
{
    struct Case {
        const char* platform;
        bool known;
    };
    for (const Case& c : std::vector<Case>{
             {"xcb", true},
             {"wayland", true},
             {"wayland-egl", true},
             {"offscreen", false},
             {"minimal", false},
             {"vnc", false},
             {"", false},
         }) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(vcl::PlatformKnowsPointer(QString::fromLatin1(c.platform)), c.known);
    }
}
