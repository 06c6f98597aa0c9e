#include "engine/system/user_name.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UserName, UserName)
{
    char name[USER_NAME_MAX + 1];
    std::memset(name, 'x', sizeof name);
    user_name(name);
    EXPECT_LE(std::strlen(name), static_cast<size_t>(USER_NAME_MAX));
}

}  // namespace
