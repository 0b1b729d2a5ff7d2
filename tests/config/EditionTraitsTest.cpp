#include "config/EditionTraits.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// A mistyped code in the table would leave its edition with the defaults of an unknown one.
TEST(EditionTraitsTest, EveryEditionHasItsOwnRowAndAnUnknownCodeGetsTheDefaults)
{
    const EditionTraits& unknown = EditionTraits::forCode(QStringLiteral("XX"));
    EXPECT_EQ(&EditionTraits::forCode(QString()), &unknown);
    EXPECT_EQ(&EditionTraits::forCode(QStringLiteral("dm")), &unknown);
    EXPECT_EQ(unknown.pairSaving, EditionTraits::PairSaving::Never);
    EXPECT_TRUE(unknown.opensAndClosesKeyboardBySwipe);

    std::set<const EditionTraits*> rows;
    for (const char* code : {"DM", "QX", "HN", "JW", "GZ", "WF", "PY", "YD", "ZE"}) {
        const EditionTraits& traits = EditionTraits::forCode(QLatin1String(code));
        EXPECT_NE(&traits, &unknown) << code;
        // Every edition saves its pairs by one rule or the other.
        EXPECT_NE(traits.pairSaving, EditionTraits::PairSaving::Never) << code;
        rows.insert(&traits);
    }
    EXPECT_EQ(rows.size(), 9u);
}

}
