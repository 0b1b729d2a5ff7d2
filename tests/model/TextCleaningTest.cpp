/*
 * Checks that `removeExtraSpaces` collapses runs of plain spaces only, keeping tabs, breaks and
 * no-break spaces inside, while trimming every kind of blank from both ends.
 */
#include "model/TextCleaning.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCleaningTest, RemoveExtraSpacesCollapsesSpacesOnlyAndTrimsTheEnds)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"one   two", "one two"},
        {"  one two  ", "one two"},
        {"one\t\ttwo", "one\t\ttwo"},
        {"one \n two", "one \n two"},
        {"one\u00a0\u00a0two", "one\u00a0\u00a0two"},  // no-break spaces inside stay
        {"\n\t\u00a0 one  two \u2029\r\n", "one two"}, // every blank and break at the ends goes
        {"   ", ""},
    };
    // The input is streamed so a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(TextCleaning::removeExtraSpaces(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

}
