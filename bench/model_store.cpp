// The history store, like for like against the plain sqlite3 C interface:
// - opening a history of 100,000 pairs and listing it as bubbles, next to one plain SELECT of the same rows in
//   the same order into structs made into the same bubbles (both sides open the file afresh every time);
// - one translation answer handled by the node manager (edition DM) with an empty history and with 100,000 pairs:
//   it should cost the same whatever the history holds.
#include "HistoryFixture.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Bundle.h"
#include "platform/ObjectStore.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
constexpr int kPairs = 100000;

struct PlainRow {
    sqlite3_int64 id;
    std::string text1, text2, codeL1, codeL2;
    sqlite3_int64 creationDate, updateDate;
    bool isFavorite;
};

struct PlainBubble {
    std::string text;
    int side;
};

std::string column(sqlite3_stmt* statement, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, i))) : std::string();
}

std::vector<PlainRow> plainSelect(sqlite3* db)
{
    std::vector<PlainRow> rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, text1, text2, codeL1, codeL2, creationDate, updateDate, isFavorite FROM KLNode "
                       "WHERE text2 IS NOT NULL AND text2 <> '' ORDER BY updateDate DESC, id DESC",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(statement, 0), column(statement, 1), column(statement, 2),
                        column(statement, 3), column(statement, 4), sqlite3_column_int64(statement, 5),
                        sqlite3_column_int64(statement, 6), sqlite3_column_int(statement, 7) != 0});
    sqlite3_finalize(statement);
    return rows;
}

void makeStore(int pairs)
{
    KLNodeManager::resetForTesting();
    writeSampleHistory(pairs);
}

void BM_PlainSqlite_OpenAndList(benchmark::State& state)
{
    makeStore(kPairs);
    const QByteArray path = ObjectStore::defaultPath().toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const std::vector<PlainRow> rows = plainSelect(db);
        std::vector<PlainBubble> bubbles;
        bubbles.reserve(rows.size() * 2);
        for (const PlainRow& row : rows) {
            const bool same = row.codeL1 == "en_US";
            bubbles.push_back({row.text1, same ? 1 : 0});
            bubbles.push_back({row.text2, same ? 0 : 1});
        }
        benchmark::DoNotOptimize(bubbles.data());
        sqlite3_close(db);
    }
    state.counters["pairs"] = kPairs;
}

void BM_NodeManager_OpenAndList(benchmark::State& state)
{
    makeStore(kPairs);
    for (auto _ : state) {
        KLNodeManager::resetForTesting();
        KLNodeManager* manager = KLNodeManager::sharedInstance(); // opens the store and takes the first pair
        const QList<KLMessage> bubbles = manager->messages();
        benchmark::DoNotOptimize(bubbles.size());
        if (bubbles.size() != 2 * kPairs)
            state.SkipWithError("wrong number of bubbles");
    }
    KLNodeManager::resetForTesting();
    state.counters["pairs"] = kPairs;
}

// What the screen does with a translation's result: both texts into the current pair (which stamps it and runs
// the save rule with its look for a listed duplicate).
void BM_NodeManager_Answer(benchmark::State& state)
{
    makeStore(static_cast<int>(state.range(0)));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    manager->createNewNode();
    int n = 0;
    for (auto _ : state) {
        manager->updateNodeWithText1(QStringLiteral("Good morning"), QStringLiteral("Buenos días %1").arg(++n));
        benchmark::DoNotOptimize(manager->node()->updateDate());
    }
    KLNodeManager::resetForTesting();
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_PlainSqlite_OpenAndList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeManager_OpenAndList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeManager_Answer)->Arg(0)->Arg(kPairs)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("DragomanBench"));
    QCoreApplication::setApplicationName(QStringLiteral("DragomanBench"));
    UserDefaults::resetForTesting(TestEnvironment::homePath() + QStringLiteral("/settings.ini"));
    Bundle::resetForTesting(TestEnvironment::sourceResources(), {QStringLiteral("en")});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
