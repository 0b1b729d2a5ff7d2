#pragma once
#include <QTest>
#include <gtest/gtest.h>

// Runs the event loop until the condition holds, and fails the test when it does not within the time given.
#define EXPECT_EVENTUALLY(condition, milliseconds)                                                                     \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, milliseconds))                                        \
        << "not within " << (milliseconds) << " ms: " #condition
#define ASSERT_EVENTUALLY(condition, milliseconds)                                                                     \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, milliseconds))                                        \
        << "not within " << (milliseconds) << " ms: " #condition
