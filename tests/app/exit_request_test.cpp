/*
 * Checks what ExitRequest answers and remembers when an end is asked for before, during and after
 * its loop.
 */
#include "app/exit_request.hpp"

#include <gtest/gtest.h>

namespace vorlenta {
namespace {

TEST(ExitRequestTest, AnEndAskedForBeforeTheLoopKeepsItsStatusAndTheLoopNeverRuns) {
    ExitRequest exit;
    // False means that no running loop has to be told; the status is kept all the same.
    EXPECT_FALSE(exit.Request(2));

    bool ran = false;
    exit.RunLoop([&] { ran = true; });

    EXPECT_FALSE(ran);
    EXPECT_EQ(exit.Status(), 2);
}

TEST(ExitRequestTest, AnEndAskedForWhileTheLoopRunsMustBeToldToIt) {
    ExitRequest exit;
    bool toldInLoop = false;

    exit.RunLoop([&] { toldInLoop = exit.Request(3); });

    EXPECT_TRUE(toldInLoop);
    EXPECT_EQ(exit.Status(), 3);
    // Once the loop has ended there is nothing to tell.
    EXPECT_FALSE(exit.Request(1));
    // The latest request replaces the 3 kept from the loop.
    EXPECT_EQ(exit.Status(), 1);
}

TEST(ExitRequestTest, ALoopThatEndsOfItselfLeavesStatusZero) {
    ExitRequest exit;
    bool ran = false;

    exit.RunLoop([&] { ran = true; });

    EXPECT_TRUE(ran);
    EXPECT_EQ(exit.Status(), 0);
}

}  // namespace
}  // namespace vorlenta
