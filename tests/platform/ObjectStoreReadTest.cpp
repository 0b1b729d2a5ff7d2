/*
 * Writes eight NodeRecord rows through ObjectStore::save, then reads them back through fetchAll
 * and through forEachTranslated. Both reads must give the rows in the order written, with texts,
 * codes and update times unchanged. The rows repeat codes, swap them between columns, and mix
 * absent (nullopt), empty and non-ASCII values, and one row has no text1. A read that shares code
 * strings between rows and lets one stand for another, or turns absent into empty, shows up as a
 * mismatch.
 */
#include "platform/ObjectStore.h"
#include "support/TestEnvironment.h"

#include <QDateTime>

namespace {

class ObjectStoreReadTest : public AppTest {};

// Rows read back are the rows written, whichever way they are read: codes repeated from row to row share their
// strings inside a read, which must never make one code read as another or an absent one as present.
TEST_F(ObjectStoreReadTest, CodesAndTextsReadBackAsWritten)
{
    const struct {
        std::optional<QString> text1, text2, codeL1, codeL2;
    } rows[] = {
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("en_US"), QStringLiteral("es_ES")},
        {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("en_US"), QStringLiteral("es_ES")}, // repeated
        {QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("es_ES"), QStringLiteral("en_US")}, // swapped
        {QStringLiteral("g"), QStringLiteral("h"), std::nullopt, QString("")},                        // absent, empty
        {QStringLiteral("i"), QStringLiteral("j"), QString(""), std::nullopt},
        {QStringLiteral("k"), QStringLiteral("l"), QStringLiteral("ñ_ES"), QStringLiteral("n_ES")}, // beyond ASCII
        {QStringLiteral("m"), QStringLiteral("n"), QStringLiteral("n_ES"), QStringLiteral("ñ_ES")},
        {std::nullopt, QStringLiteral("ö"), QStringLiteral("en_US"), QStringLiteral("en_US")},
    };
    ObjectStore store(tempPath(QStringLiteral("store.sqlite")));
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    std::vector<NodeRecord> written;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const auto& row : rows) {
        NodeRecord& r = written.emplace_back();
        r.text1 = row.text1;
        r.text2 = row.text2;
        r.codeL1 = row.codeL1;
        r.codeL2 = row.codeL2;
        // written.size() is 1 for the first row, so dates step one millisecond per row from a day
        // back, each distinct and rising in write order.
        r.creationDate = r.updateDate = start.addMSecs(static_cast<qint64>(written.size()));
    }
    // Success is any value in the returned optional; the error text explains a failure.
    ASSERT_TRUE(store.save(written, {}, &error).has_value()) << error.toStdString();

    // creationDate is not compared; updateDate must match exactly.
    const auto same = [](const NodeRecord& a, const NodeRecord& b) {
        return a.text1 == b.text1 && a.text2 == b.text2 && a.codeL1 == b.codeL1 && a.codeL2 == b.codeL2
               && a.updateDate == b.updateDate;
    };
    const std::optional<std::vector<NodeRecord>> all = store.fetchAll(&error);
    ASSERT_TRUE(all) << error.toStdString();
    ASSERT_EQ(all->size(), written.size());
    // Index-by-index comparison, so fetchAll must return rows in write order.
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(same((*all)[i], written[i])) << "row " << i;

    std::vector<ListedPair> walked;
    ASSERT_TRUE(store.forEachTranslated(
        true, [&](const ListedPair& r) { walked.push_back(r); }, &error));
    ASSERT_EQ(walked.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const NodeRecord& w = written[i];
        // Of the codes, only codeL1 is checked here, and the update time is compared as
        // milliseconds since the epoch.
        EXPECT_TRUE(walked[i].text1 == w.text1 && walked[i].text2 == w.text2 && walked[i].codeL1 == w.codeL1
                    && walked[i].updateMs == w.updateDate.toMSecsSinceEpoch())
            << "row " << i;
    }
}

}
