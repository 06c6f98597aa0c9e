#include "engine/system/encoding.h"

#include <gtest/gtest.h>

#include "engine/interp/output_prims.h"
#include "tests/unit/interp/output_capture.h"

using output_capture::Capture;

namespace {

TEST(EncodingOutput, OutputEntryPoints)
{
    Capture cap;
    out_class = OUT_RESULT;
    enc_out_text("{a}");
    enc_out_tagl("{bf:b}");
    enc_out_error_class();
    EXPECT_EQ(out_class, OUT_ERROR);
    out_newline();
    EXPECT_EQ(cap.lines().at(0), "{a}b");
}

}  // namespace
