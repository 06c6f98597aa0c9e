#include "engine/output/more_switch.h"

#include <gtest/gtest.h>

#include "engine/output/ostream.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

TEST(MoreSwitch, MoreSwitch)
{
    Capture cap;
    OutputStream *saved_main = main_results_stream;
    main_results_stream = results_stream;
    const uint8_t saved = more_off_flag;
    more_set(0);
    EXPECT_EQ(more_get(), 1);
    more_set_off(1);
    EXPECT_EQ(more_get(), 0);
    EXPECT_EQ(more_off_flag, 1);
    // No change of the recorded value: the stream is left alone.
    main_results_stream->more_on = 1;
    more_set_off(1);
    EXPECT_EQ(more_get(), 1);
    more_set(1);   // applies regardless
    EXPECT_EQ(more_get(), 0);
    more_set_off(0);
    EXPECT_EQ(more_get(), 1);
    more_set(saved);
    main_results_stream = saved_main;
    EXPECT_EQ(more_get(), saved_main ? saved_main->more_on : 0);
}

}  // namespace
