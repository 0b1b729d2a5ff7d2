// One translation answer in the editions that keep a history, over an empty history and over 100,000 pairs:
// - edition QX: a fresh pair, then the answer stored in it (the screen's calls). Its yardstick is the same row
//   written with the plain sqlite3 C interface, one INSERT and COMMIT on the same file: a pair written once.
// - edition GZ: the same, with the answer's languages, and the conversation table shown beside it: the new
//   bubbles scrolled to and painted. It must not grow with the history; past the store's writes (two by the
//   edition's save rule: the last pair's translation, then the new source) it must fit one frame (16 ms).
// - edition GZ, the table shown for the first time over the history.
#include "HistoryFixture.h"
#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Bundle.h"
#include "platform/ObjectStore.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ChatTableView.h"
#include "support/TestEnvironment.h"
#include "ui/ConversationTableModel.h"

#include <QApplication>
#include <QFile>
#include <QVariantMap>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int kLongHistory = 100000;

const QString kSource = QStringLiteral("Where is the station, please?");
QString translation(int n) { return QStringLiteral("¿Dónde está la estación, por favor? (%1)").arg(n); }

// The conversation table as the main scene of edition GZ has it, on a phone-sized window.
struct ShownTable {
    ShownTable()
    {
        window.resize(420, 780);
        table = new ChatTableView(&window);
        table->setGeometry(0, 0, 420, 780);
        model = ConversationTableModel::attach(table, KLNodeManager::sharedInstance());
        window.show();
        table->viewport()->repaint();
    }
    QWidget window;
    ChatTableView* table = nullptr;
    ConversationTableModel* model = nullptr;
};

void makeStore(int pairs)
{
    KLNodeManager::resetForTesting();
    writeSampleHistory(pairs);
}

// The app's resources with the configuration naming this edition, in a folder of their own.
void useEdition(const char* edition)
{
    const QString root = TestEnvironment::homePath() + QStringLiteral("/bundle-") + QLatin1String(edition);
    TestEnvironment::copySourceResourcesTo(root);
    QVariantMap config =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist")).value->toMap();
    config.insert(QStringLiteral("BaseProjectPrefix"), QLatin1String(edition));
    PropertyList::writeXmlFile(root + QStringLiteral("/Dragoman.plist"), config);
    KLNodeManager::resetForTesting();
    KLLinguist::resetForTesting();
    KLConfigurator::resetForTesting();
    Bundle::resetForTesting(root, {QStringLiteral("en")});
}

void BM_PlainSqlite_InsertCommit(benchmark::State& state)
{
    makeStore(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ObjectStore::defaultPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO KLNode (text1, text2, codeL1, codeL2, creationDate, updateDate, isFavorite) "
                       "VALUES (?, ?, ?, ?, ?, ?, 0)",
                       -1, &insert, nullptr);
    const QByteArray source = kSource.toUtf8();
    int n = 0;
    for (auto _ : state) {
        const QByteArray target = translation(++n).toUtf8();
        const sqlite3_int64 now = QDateTime::currentMSecsSinceEpoch();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, source.constData(), static_cast<int>(source.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, target.constData(), static_cast<int>(target.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, "en_US", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, "es_ES", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, now);
        sqlite3_bind_int64(insert, 6, now);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("the insert failed");
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

void BM_Answer_QX(benchmark::State& state)
{
    useEdition("QX");
    makeStore(static_cast<int>(state.range(0)));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    int n = 0;
    for (auto _ : state) {
        manager->createNewNode();
        manager->updateNodeWithText1(kSource, translation(++n));
        benchmark::DoNotOptimize(manager->node()->updateDate());
    }
    KLNodeManager::resetForTesting();
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

void BM_Answer_GZ(benchmark::State& state)
{
    useEdition("GZ");
    makeStore(static_cast<int>(state.range(0)));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    KLLinguist* linguist = KLLinguist::sharedInstance();
    KLLanguage* en = linguist->languageForCode(QStringLiteral("en_US"));
    KLLanguage* es = linguist->languageForCode(QStringLiteral("es_ES"));
    {
        ShownTable shown;
        int n = 0;
        for (auto _ : state) {
            manager->createNewNode();
            manager->updateNodeWithText1(kSource, translation(++n), en, es);
            shown.table->scrollTo(shown.model->index(shown.model->rowCount() - 1), QAbstractItemView::PositionAtTop);
            shown.table->viewport()->repaint();
        }
    }
    KLNodeManager::resetForTesting();
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

// The table shown for the first time, as at start: the history opened, its bubbles counted, one screenful laid
// out and painted. Its cost should not follow the history's size.
void BM_ConversationTable_FirstShow(benchmark::State& state)
{
    useEdition("GZ");
    makeStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KLNodeManager::resetForTesting();
        ShownTable shown;
        if (shown.model->rowCount() != 2 * state.range(0))
            state.SkipWithError("wrong number of rows");
    }
    KLNodeManager::resetForTesting();
    state.counters["pairs"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_PlainSqlite_InsertCommit)->Arg(0)->Arg(kLongHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Answer_QX)->Arg(0)->Arg(kLongHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Answer_GZ)->Arg(0)->Arg(kLongHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversationTable_FirstShow)->Arg(0)->Arg(kLongHistory)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    TestEnvironment::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("DragomanBench"));
    QCoreApplication::setApplicationName(QStringLiteral("DragomanBench"));
    UserDefaults::resetForTesting(TestEnvironment::homePath() + QStringLiteral("/settings.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
