#include "afx.h"

#include <gtest/gtest.h>

TEST(Codepage, SystemAnsiCodePageIsGbk)
{
    EXPECT_EQ(936u, ::GetACP());
}
