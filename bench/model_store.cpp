// The history store, like for like against the plain sqlite3 C interface:
// - opening a history of 100,000 pairs and listing it as bubbles, next to one plain SELECT of the same rows in
//   the same order made into the same bubbles (the same QStrings and sides; both sides open the file afresh every
//   time), once in one walk and once as the conversation table lists it: the count, then each row by position.
//   The two sides run in alternating rounds;
// - one translation answer handled by the node manager (edition DM) with an empty history and with 100,000 pairs:
//   it should cost the same whatever the history holds.
#include "HistoryFixture.h"
#include "Interleaved.h"
#include "model/KLLinguist.h"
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
#include <string_view>
#include <vector>

namespace {
constexpr int kPairs = 100000;

// The bubbles both sides build: the texts as the screen shows them and their sides.
struct Bubble {
    QString text;
    int side;
};

QString textColumn(sqlite3_stmt* statement, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, i));
}

// One SELECT of the listed rows, every column as the store keeps it, each row made into its two bubbles.
std::vector<Bubble> plainSelect(sqlite3* db)
{
    std::vector<Bubble> bubbles;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, text1, text2, codeL1, codeL2, creationDate, updateDate, isFavorite FROM KLNode "
                       "WHERE text2 IS NOT NULL AND text2 <> '' ORDER BY updateDate DESC, id DESC",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        const bool same = code && std::string_view(code) == "en_US";
        bubbles.push_back({textColumn(statement, 1), same ? 1 : 0});
        bubbles.push_back({textColumn(statement, 2), same ? 0 : 1});
    }
    sqlite3_finalize(statement);
    return bubbles;
}

void makeStore(int pairs)
{
    KLNodeManager::resetForTesting();
    writeSampleHistory(pairs);
    KLLinguist::sharedInstance(); // the languages are read once a process, before any history is listed
}

// Each round of the listings on its own, so that a profiler can count it alone.
[[gnu::noinline]] std::vector<Bubble> plainOpenAndList(const QByteArray& path)
{
    // Opened as the store's own connection is: one thread uses it, so SQLite takes no lock per call.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::vector<Bubble> bubbles = plainSelect(db);
    sqlite3_close(db);
    return bubbles;
}

// The conversation table's own path: the count, then every row by position, each made into the same bubble.
[[gnu::noinline]] std::vector<Bubble> openCountAndRows()
{
    KLNodeManager::resetForTesting();
    KLNodeManager* manager = KLNodeManager::sharedInstance(); // opens the store and takes the first pair
    const int count = manager->messageCount();
    std::vector<Bubble> bubbles;
    bubbles.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        std::optional<KLMessage> message = manager->messageAt(row);
        if (!message)
            break;
        bubbles.push_back({message->message().value_or(QString()), message->authorType()});
    }
    return bubbles;
}

// One walk along the history into bubbles.
[[gnu::noinline]] QList<KLMessage> openAndList()
{
    KLNodeManager::resetForTesting();
    return KLNodeManager::sharedInstance()->messages(); // opens the store and takes the first pair first
}

void BM_Listing_OneWalkVsPlainSelect(benchmark::State& state)
{
    makeStore(kPairs);
    const QByteArray path = ObjectStore::defaultPath().toUtf8();
    Interleaved::run(
        state, [] { return openAndList().size() == 2 * kPairs; },
        [&path] { return plainOpenAndList(path).size() == 2 * kPairs; });
    KLNodeManager::resetForTesting();
    state.counters["pairs"] = kPairs;
}

void BM_Listing_CountAndRowsVsPlainSelect(benchmark::State& state)
{
    makeStore(kPairs);
    const QByteArray path = ObjectStore::defaultPath().toUtf8();
    Interleaved::run(
        state, [] { return openCountAndRows().size() == 2 * kPairs; },
        [&path] { return plainOpenAndList(path).size() == 2 * kPairs; });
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

BENCHMARK(BM_Listing_OneWalkVsPlainSelect)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing_CountAndRowsVsPlainSelect)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);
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
