// One translation answer in the editions that keep a history, over an empty history and over 100,000 pairs:
// - edition QX: a fresh pair, then the answer stored in it (the screen's calls). Its yardstick is the same row
//   written with the plain sqlite3 C interface, one INSERT and COMMIT on a copy of the same file: a pair written
//   once. The two sides run in alternating rounds.
// - edition GZ: the same, with the answer's languages, and the conversation table shown beside it: the new
//   bubbles scrolled to and painted in the next frame. It must not grow with the history (the yardstick: the same
//   on an empty history, rounds alternating); past the store's writes (two by the edition's save rule: the last
//   pair's translation, then the new source) it must fit one frame (16 ms).
#include "HistoryFixture.h"
#include "Interleaved.h"
#include "ShownTable.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/ObjectStore.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int kLongHistory = 100000;

const QString kSource = QStringLiteral("Where is the station, please?");
QString translation(int n) { return QStringLiteral("¿Dónde está la estación, por favor? (%1)").arg(n); }

void makeStore(int pairs)
{
    KLNodeManager::resetForTesting();
    writeSampleHistory(pairs);
}

// One row written the plain way: a prepared INSERT in its own transaction, on a file of its own.
class PlainInsert {
public:
    explicit PlainInsert(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(m_db,
                           "INSERT INTO KLNode (text1, text2, codeL1, codeL2, creationDate, updateDate, isFavorite) "
                           "VALUES (?, ?, ?, ?, ?, ?, 0)",
                           -1, &m_insert, nullptr);
    }
    ~PlainInsert()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    PlainInsert(const PlainInsert&) = delete;
    PlainInsert& operator=(const PlainInsert&) = delete;

    bool write(const QString& target)
    {
        const QByteArray source = kSource.toUtf8();
        const QByteArray translated = target.toUtf8();
        const sqlite3_int64 now = QDateTime::currentMSecsSinceEpoch();
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(m_insert, 1, source.constData(), static_cast<int>(source.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 2, translated.constData(), static_cast<int>(translated.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 3, "en_US", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 4, "es_ES", -1, SQLITE_STATIC);
        sqlite3_bind_int64(m_insert, 5, now);
        sqlite3_bind_int64(m_insert, 6, now);
        const bool inserted = sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && inserted;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

void BM_AnswerQX_VsInsertCommit(benchmark::State& state)
{
    useEdition("QX");
    makeStore(static_cast<int>(state.range(0)));
    const QString plainPath = ObjectStore::defaultPath() + QStringLiteral(".plain");
    QFile::remove(plainPath);
    QFile::copy(ObjectStore::defaultPath(), plainPath);
    {
        PlainInsert plain(plainPath);
        KLNodeManager* manager = KLNodeManager::sharedInstance();
        int n = 0;
        Interleaved::run(
            state,
            [&] {
                manager->createNewNode();
                manager->updateNodeWithText1(kSource, translation(++n));
                return true;
            },
            [&] { return plain.write(translation(n + 1)); });
    }
    KLNodeManager::resetForTesting();
    QFile::remove(plainPath);
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

// Each round opens both histories afresh in turn (the history is one per process), shows the table, answers
// twice untimed and times the third answer; the empty history is the yardstick.
void BM_AnswerGZ_LongVsEmpty(benchmark::State& state)
{
    useEdition("GZ");
    const QByteArray home = TestEnvironment::homePath().toLocal8Bit();
    const QByteArray data[] = {home + "/data-empty", home + "/data-long"};
    qputenv("XDG_DATA_HOME", data[0]);
    makeStore(0);
    qputenv("XDG_DATA_HOME", data[1]);
    makeStore(kLongHistory);
    KLLinguist* linguist = KLLinguist::sharedInstance();
    KLLanguage* en = linguist->languageForCode(QStringLiteral("en_US"));
    KLLanguage* es = linguist->languageForCode(QStringLiteral("es_ES"));
    const auto answerOnce = [&](int side, int n) {
        KLNodeManager::resetForTesting();
        qputenv("XDG_DATA_HOME", data[side]);
        ShownTable shown;
        KLNodeManager* manager = KLNodeManager::sharedInstance();
        const auto answer = [&](int k) {
            const int frame = shown.frames.count();
            manager->createNewNode();
            manager->updateNodeWithText1(kSource, translation(k), en, es);
            shown.table->scrollTo(shown.model->index(shown.model->rowCount() - 1), QAbstractItemView::PositionAtTop);
            shown.waitForFrameAfter(frame);
        };
        answer(3 * n);
        answer(3 * n + 1);
        return Interleaved::measure([&] { answer(3 * n + 2); }).wallMs;
    };
    std::vector<double> longHistory, empty;
    int n = 0;
    for (auto _ : state) {
        empty.push_back(answerOnce(0, ++n));
        longHistory.push_back(answerOnce(1, n));
        state.SetIterationTime(longHistory.back() / 1000.0);
    }
    Interleaved::report(state, longHistory, empty);
    KLNodeManager::resetForTesting();
    qputenv("XDG_DATA_HOME", home + "/data");
    state.counters["pairs"] = kLongHistory;
}

BENCHMARK(BM_AnswerQX_VsInsertCommit)
    ->Arg(kLongHistory)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerGZ_LongVsEmpty)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
