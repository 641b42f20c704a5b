#include "DesktopScale.h"

#include <gtest/gtest.h>

namespace
{
    struct ScaleCase
    {
        const char* what;
        double juce_scale;
        const char* xft_dpi;
        const char* gdk_scale;
        const char* gdk_dpi_scale;
        float expected;
    };

    // Desktops scale by dots per inch over X's 96, or by a factor.
    const ScaleCase cases[] = {
        { "nothing set",                        1.0, "",       "",    "",     1.0f  },
        { "Xft.dpi 96",                         1.0, "96",     "",    "",     1.0f  },
        { "Xft.dpi 120: 120 / 96",              1.0, "120",    "",    "",     1.25f },
        { "Xft.dpi 144: 144 / 96",              1.0, "144",    "",    "",     1.5f  },
        { "Xft.dpi 192: 192 / 96",              1.0, "192",    "",    "",     2.0f  },
        { "Xft.dpi with spaces round it",       1.0, " 144 ",  "",    "",     1.5f  },
        { "Xft.dpi with a fraction: 108 / 96",  1.0, "108.0",  "",    "",     1.125f },
        { "Xft.dpi before GDK_SCALE",           1.0, "120",    "2",   "",     1.25f },
        // Xft.dpi counts where it is set, even at X's own 96: never both.
        { "Xft.dpi 96 before GDK_SCALE 2",      1.0, "96",     "2",   "",     1.0f  },
        { "Xft.dpi 192 with GDK_SCALE 2: once", 1.0, "192",    "2",   "",     2.0f  },
        { "GDK_SCALE 2",                        1.0, "",       "2",   "",     2.0f  },
        { "GDK_SCALE 1 with GDK_DPI_SCALE 1.5", 1.0, "",       "1",   "1.5",  1.5f  },
        { "GDK_SCALE 2 with GDK_DPI_SCALE 0.75",1.0, "",       "2",   "0.75", 1.5f  },
        { "JUCE scales by 2 itself",            2.0, "192",    "2",   "",     1.0f  },
        { "JUCE scales by 1.5 itself",          1.5, "144",    "",    "",     1.0f  },
        // What no desktop means: the window stays at its designed size or
        // takes the next source, and never gets a scale of 0 or a huge one.
        { "Xft.dpi not a number",               1.0, "high",   "",    "",     1.0f  },
        { "Xft.dpi 0",                          1.0, "0",      "",    "",     1.0f  },
        { "Xft.dpi negative",                   1.0, "-192",   "",    "",     1.0f  },
        { "Xft.dpi below 96: 72 / 96 = 0.75",   1.0, "72",     "",    "",     1.0f  },
        { "Xft.dpi 384: 4 times",               1.0, "384",    "",    "",     4.0f  },
        { "Xft.dpi 9600: 100 times",            1.0, "9600",   "",    "",     1.0f  },
        { "Xft.dpi unusable, GDK_SCALE taken",  1.0, "0",      "2",   "",     2.0f  },
        { "GDK_SCALE not a number",             1.0, "",       "two", "",     1.0f  },
        { "GDK_DPI_SCALE not a number",         1.0, "",       "2",   "big",  2.0f  },
    };

    // Names the case in a failure's heading.
    void PrintTo (const ScaleCase& c, std::ostream* os) { *os << c.what; }

    class ChooseGlobalScale : public testing::TestWithParam<ScaleCase> {};
}

TEST_P (ChooseGlobalScale, FollowsTheDesktopOnce)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.expected, choose_global_scale (c.juce_scale, c.xft_dpi, c.gdk_scale, c.gdk_dpi_scale)) << c.what;
}

INSTANTIATE_TEST_SUITE_P (Desktops, ChooseGlobalScale, testing::ValuesIn (cases));
