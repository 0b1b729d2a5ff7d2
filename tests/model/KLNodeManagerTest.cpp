/*
 * Exercises KLNodeManager's handling of translation pairs under each edition: which pairs reach
 * the store file, which stay in memory only, how the history listing and its chat bubbles are
 * ordered and read by rows, and how the manager behaves when the store cannot be read, opened,
 * written or upgraded. Every test picks an edition with useEdition, drives the shared manager
 * through updateNodeWithText1, createNewNode and saveNodes, and then checks the file through a
 * separate ObjectStore, a raw SQLite connection or the bytes on disk. relaunch drops the singleton
 * so that a new manager reads the same file, as a fresh start of the app would. SideConnection,
 * fileBytes and pendingNoticeKeys support the failure tests near the end.
 */
#include "ModelTest.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "model/NodeContext.h"
#include "platform/ObjectStore.h"
#include "platform/UserNotices.h"
#include "services/KLTranslator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <functional>
#include <limits>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// Fixture helpers shared by all tests; they read the file independently of the manager under test,
// so what they report is what was committed to disk.
class KLNodeManagerTest : public ModelTest {
protected:
    // Another run of the app: a new manager over the same store file and settings.
    KLNodeManager* relaunch()
    {
        // The reset must come first, or sharedInstance would hand back the manager still holding
        // the previous run's memory.
        KLNodeManager::resetForTesting();
        return KLNodeManager::sharedInstance();
    }

    // Opens its own ObjectStore on the default path, so rows only in the manager's memory are not
    // seen; a fetch that yields no value comes back as an empty vector.
    std::vector<NodeRecord> rowsInFile()
    {
        ObjectStore store(ObjectStore::defaultPath());
        QString error;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(store.open(&error)) << qPrintable(error);
        return store.fetchAll(&error).value_or(std::vector<NodeRecord>{});
    }

    KLLanguage* language(const char* code)
    {
        return KLLinguist::sharedInstance()->languageForCode(QLatin1String(code));
    }

    // Formats each node as "text1/text2", with "<absent>" for a missing value so an absent text
    // and an empty one compare differently; a node with text1 "Hello" and no text2 gives
    // "Hello/<absent>".
    static QStringList texts(const QList<KLNode*>& nodes)
    {
        QStringList out;
        for (const KLNode* n : nodes)
            out << n->text1().value_or(QStringLiteral("<absent>")) + QLatin1Char('/')
                       + n->text2().value_or(QStringLiteral("<absent>"));
        return out;
    }

    // Used between steps whose update dates are compared with EXPECT_GT, so the later stamp is
    // strictly greater.
    static void tick() { QThread::msleep(3); } // dates are kept to the millisecond
};

TEST_F(KLNodeManagerTest, EditionDMKeepsThePairInMemoryOnly)
{
    useEdition(QStringLiteral("DM"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    // Under method 4 nothing is written, as the end of this test checks.
    EXPECT_EQ(manager->persistenceMethod(), 4);
    KLNode* node = manager->node();
    EXPECT_EQ(node->text1(), QString(""));
    EXPECT_EQ(node->codeL1(), QStringLiteral("en_US"));
    // A fresh pair in this edition starts with an empty text1, en_US as language 1 and component 1
    // active.
    EXPECT_EQ(node->activeComponent(), 1);
    const QDateTime created = node->updateDate();
    tick();
    manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
    // The update fills in the current pair itself; it does not replace it with another object.
    EXPECT_EQ(manager->node(), node);
    EXPECT_EQ(node->text2(), QStringLiteral("Hola"));
    EXPECT_GT(node->updateDate(), created);
    manager->createNewNode();
    manager->updateNodeWithText1(QStringLiteral("Bye"), QStringLiteral("Adiós"));
    manager->saveNodes();
    // The store file is still created and opened even though no row is ever written to it.
    EXPECT_TRUE(QFile::exists(ObjectStore::defaultPath()));
    EXPECT_TRUE(rowsInFile().empty());
    // The history comes from the file, so with no rows there are no bubbles either.
    EXPECT_TRUE(manager->messages().isEmpty());
}

TEST_F(KLNodeManagerTest, TranslationSavingEditionsWriteTranslatedPairs)
{
    for (const char* edition : {"QX", "WF"}) {
        useEdition(QString::fromUtf8(edition));
        // Removed before each edition so the second pass does not see the first pass's rows.
        QFile::remove(ObjectStore::defaultPath());
        KLNodeManager* manager = KLNodeManager::sharedInstance();
        EXPECT_EQ(manager->persistenceMethod(), 1) << edition;
        // Setting text1 alone writes nothing, since the pair has no translation yet.
        manager->node()->setText1(QStringLiteral("Hello"));
        EXPECT_TRUE(rowsInFile().empty()) << edition; // no translation yet
        manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
        std::vector<NodeRecord> rows = rowsInFile();
        ASSERT_EQ(rows.size(), 1u) << edition;
        // text2 is saved as it is set; the codes follow with the next save.
        EXPECT_EQ(rows[0].text2, QStringLiteral("Hola"));
        const QDateTime firstStamp = rows[0].updateDate;
        tick();
        manager->node()->setText2(QStringLiteral("Hola")); // the same text stamps and saves again
        rows = rowsInFile();
        EXPECT_GT(rows[0].updateDate, firstStamp) << edition;
        EXPECT_EQ(rows[0].codeL2, QStringLiteral("es_ES")) << edition;

        manager->createNewNode();
        manager->createNewNode(); // a fresh pair without texts is skipped, yet stays in the context
        manager->updateNodeWithText1(QStringLiteral("Thanks"), QStringLiteral("Gracias"));
        // Three rows are in the file, yet after the relaunch only the two translated pairs are
        // listed, so the listing leaves out rows without a translation.
        EXPECT_EQ(rowsInFile().size(), 3u) << edition;
        KLNodeManager* again = relaunch();
        EXPECT_EQ(texts(again->nodes()), (QStringList{"Thanks/Gracias", "Hello/Hola"})) << edition;
        // After a relaunch the current pair is the first listed one, here the newest.
        EXPECT_EQ(again->node()->text1(), QStringLiteral("Thanks")) << edition;
        EXPECT_EQ(again->node()->activeComponent(), 0) << edition;
    }
}

// A save writes only what changed since the last one: values set again as they were (the languages a new pair
// already had, a text set to itself) mark nothing, so the next save or the next pair writes nothing for them.
TEST_F(KLNodeManagerTest, APairSavedTwiceWithoutChangeWritesNothingTheSecondTime)
{
    useEdition(QStringLiteral("QX"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
    ASSERT_EQ(rowsInFile().size(), 1u);

    // Another connection to the file: its data version moves whenever someone else commits a write.
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(ObjectStore::defaultPath()).constData(), &watcher, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    const auto dataVersion = [watcher] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &statement, nullptr);
        sqlite3_step(statement);
        const sqlite3_int64 version = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return version;
    };
    const sqlite3_int64 saved = dataVersion();
    // Three actions that must leave the file alone: a plain save, a save after setting every value
    // to itself, and starting a new pair.
    const std::function<void()> unchanged[] = {
        [&] { manager->saveNodes(); },
        [&] {
            KLNode* node = manager->node();
            node->setText1(node->text1());
            node->setCodeL1(node->codeL1());
            node->setCodeL2(node->codeL2());
            node->setIsFavorite(node->isFavorite());
            manager->saveNodes();
        },
        [&] { manager->createNewNode(); }, // saves the answered pair on its way out
    };
    // The step index goes into the failure message so a failure names the action that wrote.
    for (size_t step = 0; step < std::size(unchanged); ++step) {
        unchanged[step]();
        EXPECT_EQ(dataVersion(), saved) << "step " << step;
    }
    manager->updateNodeWithText1(QStringLiteral("Thanks"), QStringLiteral("Gracias"));
    // A real change must move the version, or the equality checks above would prove nothing.
    EXPECT_NE(dataVersion(), saved);
    sqlite3_close(watcher);
    const std::vector<NodeRecord> rows = rowsInFile();
    ASSERT_EQ(rows.size(), 2u);
    // The second row holds the pair written last, with its language 2 code included.
    EXPECT_EQ(rows[1].text2, QStringLiteral("Gracias"));
    EXPECT_EQ(rows[1].codeL2, QStringLiteral("es_ES"));
}

TEST_F(KLNodeManagerTest, EditionWFSavesWhenAPairIsMarkedFavourite)
{
    useEdition(QStringLiteral("WF"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
    manager->node()->setIsFavorite(true);
    // Still one row: the favourite flag updates the pair's existing row rather than adding
    // another.
    ASSERT_EQ(rowsInFile().size(), 1u);
    EXPECT_TRUE(rowsInFile()[0].isFavorite);
}

TEST_F(KLNodeManagerTest, EditionGZStartsANewPairAfterDoneAndListsOldestFirst)
{
    useEdition(QStringLiteral("GZ"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    KLTranslator* translator = KLTranslator::sharedInstance();
    manager->updateNodeWithText1(QStringLiteral("one"), QStringLiteral("uno"));
    KLNode* first = manager->node();
    // The flag makes the next update start a new pair instead of filling in the current one, and
    // the update clears it again.
    manager->setShouldCreateNewNode(true);
    tick();
    manager->updateNodeWithText1(QStringLiteral("two"), QStringLiteral("dos"));
    KLNode* second = manager->node();
    EXPECT_NE(second, first);
    EXPECT_FALSE(manager->shouldCreateNewNode());
    EXPECT_EQ(second->activeComponent(), 0);
    // A pair created by that update has equal creation and update dates and component 0 active.
    EXPECT_EQ(second->creationDate(), second->updateDate());

    // The observers moved to the new pair.
    translator->setCanPerformTranslation(false);
    first->setText1(QStringLiteral("changed"));
    EXPECT_FALSE(translator->canPerformTranslation());
    second->setText1(QStringLiteral("two!"));
    EXPECT_TRUE(translator->canPerformTranslation());
    // Setting text1 saved the context: the new pair, its new text1 and the old pair's change are all in the file.
    EXPECT_EQ(rowsInFile().size(), 2u);

    manager->setShouldCreateNewNode(true);
    tick();
    manager->updateNodeWithText1(QStringLiteral("three"), QStringLiteral("tres"));
    // Written explicitly because "three" has not been saved by any setter yet.
    manager->saveNodes();
    KLNodeManager* again = relaunch();
    // This edition lists the oldest first; "changed" keeps the first pair's update date from its
    // text1 change, which is older than the other two.
    EXPECT_EQ(texts(again->nodes()), (QStringList{"changed/uno", "two!/dos", "three/tres"}));
    // The current pair after the relaunch is again the first listed one, here the oldest.
    EXPECT_EQ(again->node()->text1(), QStringLiteral("changed"));
}

TEST_F(KLNodeManagerTest, EditionYDWritesOnlyFromTheFirstReplacingUpdate)
{
    useEdition(QStringLiteral("YD"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    // This edition starts under method 4, so "one" and "two" stay in memory and the file stays
    // empty.
    EXPECT_EQ(manager->persistenceMethod(), 4);
    manager->updateNodeWithText1(QStringLiteral("one"), QStringLiteral("uno"));
    manager->createNewNode();
    manager->updateNodeWithText1(QStringLiteral("two"), QStringLiteral("dos"));
    manager->saveNodes();
    EXPECT_TRUE(rowsInFile().empty());

    // An update that replaces the current pair switches the manager to method 1 (checked below);
    // only pairs from then on are written.
    manager->setShouldCreateNewNode(true);
    manager->updateNodeWithText1(QStringLiteral("three"), QStringLiteral("tres"));
    EXPECT_EQ(manager->persistenceMethod(), 1);
    manager->createNewNode(); // saves "three" and inserts the fresh pair
    manager->updateNodeWithText1(QStringLiteral("four"), QStringLiteral("cuatro"));
    manager->saveNodes();
    KLNodeManager* again = relaunch();
    // A new run starts under method 4 again, yet it still lists what method 1 wrote, newest first.
    EXPECT_EQ(again->persistenceMethod(), 4);
    EXPECT_EQ(texts(again->nodes()), (QStringList{"four/cuatro", "three/tres"}));
    EXPECT_EQ(again->node()->text1(), QStringLiteral("four"));
}

TEST_F(KLNodeManagerTest, UnderMethodFourADuplicateOfAListedPairIsOnlyStamped)
{
    useEdition(QStringLiteral("PY"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    // In this edition a replacing update writes "one" to the file, giving the next run a listed
    // pair to match.
    manager->setShouldCreateNewNode(true);
    manager->updateNodeWithText1(QStringLiteral("one"), QStringLiteral("uno"));
    manager->saveNodes();
    KLNodeManager* again = relaunch(); // method 4 again, the listed pair is the current one
    manager = again;
    manager->createNewNode();
    // The fresh pair gets the same texts as the listed pair.
    manager->updateNodeWithText1(QStringLiteral("one"), QStringLiteral("uno"));
    const QDateTime before = manager->node()->updateDate();
    tick();
    manager->saveCurrentNode();
    // The save only moves the current pair's date forward; the file still has one row, so no
    // duplicate was inserted.
    EXPECT_GT(manager->node()->updateDate(), before);
    EXPECT_EQ(rowsInFile().size(), 1u);
}

TEST_F(KLNodeManagerTest, SaveRulesSkipByEditionFamily)
{
    // Each case gives an edition, the pair's two texts and whether saveCurrentNode should write
    // it: QX needs a non-empty text1 and a text2 that is not empty, though it may be absent; JW
    // accepts an empty text2 but not an empty text1; XX saves nothing.
    const struct {
        const char* edition;
        std::optional<QString> text1;
        std::optional<QString> text2;
        bool saved;
    } cases[] = {
        {"QX", QString(""), QStringLiteral("a"), false},
        {"QX", QStringLiteral("x"), std::nullopt, true}, // an absent translation is not empty
        {"QX", QStringLiteral("x"), QString(""), false},
        {"JW", QStringLiteral("x"), QString(""), true},
        {"JW", QString(""), QStringLiteral("a"), false},
        {"XX", QStringLiteral("x"), QStringLiteral("a"), false}, // no known edition: never
    };
    for (const auto& c : cases) {
        useEdition(QString::fromUtf8(c.edition));
        QFile::remove(ObjectStore::defaultPath());
        KLNodeManager* manager = KLNodeManager::sharedInstance();
        KLNode* node = manager->node();
        // Observing is stopped while the texts are set, because setters under observation save on
        // their own (as setText2 did above); only saveCurrentNode decides here.
        manager->deleteNodeObserving();
        node->setText1(c.text1);
        node->setText2(c.text2);
        manager->startNodeObserving();
        manager->saveCurrentNode();
        const std::vector<NodeRecord> rows = rowsInFile();
        // The message names the edition and text1 so a failing row of the table can be found.
        EXPECT_EQ(!rows.empty(), c.saved) << c.edition << c.text1.value_or("<absent>").toStdString();
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].text1, c.text1);
            // Both absent and empty values must come back exactly as written.
            EXPECT_EQ(rows[0].text2, c.text2); // NULL stays NULL, '' stays ''
        }
    }
}

TEST_F(KLNodeManagerTest, HistoryListsEveryTranslatedPairNewestFirstWithBubbleSides)
{
    useEdition(QStringLiteral("QX"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    const struct {
        const char* text1;
        std::optional<QString> text2;
        const char* l1;
        const char* l2;
    } pairs[] = {
        {"a", QStringLiteral("b"), "en_US", "es_ES"},
        {"c", QStringLiteral("line one\nline two"), "es_ES", "en_US"}, // a translation with a line break is listed
        {"e", QString(""), "en_US", "es_ES"},
        {"g", std::nullopt, "en_US", "es_ES"},
    };
    for (const auto& p : pairs) {
        manager->createNewNode();
        tick();
        // This overload also sets the pair's two languages.
        manager->updateNodeWithText1(QString::fromUtf8(p.text1), p.text2, language(p.l1), language(p.l2));
    }
    manager->saveNodes();
    KLNodeManager* again = relaunch();
    EXPECT_EQ(texts(again->nodes()), (QStringList{"c/line one\nline two", "a/b"}));
    QStringList bubbles;
    for (const KLMessage& m : again->messages())
        bubbles << QString::number(m.authorType()) + QLatin1Char(':')
                       + m.message().value_or(QStringLiteral("<absent>"));
    // Each listed pair gives two bubbles, source then translation; "a" was spoken in en_US,
    // language 1 here, so its source is side 1 and its translation side 0, while "c", spoken in
    // es_ES, gets 0 then 1.
    EXPECT_EQ(bubbles, (QStringList{"0:c", "1:line one\nline two", "1:a", "0:b"}));
}

// Bubbles read row by row take their sides from language 1 as it is when they are read.
TEST_F(KLNodeManagerTest, BubbleSidesFollowLanguageOneWhenItChanges)
{
    useEdition(QStringLiteral("QX"));
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    for (const char* l1 : {"en_US", "es_ES"}) {
        manager->createNewNode();
        tick();
        // qstrcmp is non-zero when l1 is not en_US, so the es_ES pair translates into en_US and
        // the en_US pair into es_ES.
        manager->updateNodeWithText1(QStringLiteral("x"), QStringLiteral("y"), language(l1),
                                     language(qstrcmp(l1, "en_US") ? "en_US" : "es_ES"));
    }
    manager->saveNodes();
    // Reads bubble sides row by row through messageAt; a row that cannot be read shows as -1, so
    // it cannot pass for a real side.
    const auto sides = [&] {
        QList<int> out;
        for (int row = 0; row < manager->messageCount(); ++row)
            out << manager->messageAt(row).value_or(KLMessage(std::nullopt, -1)).authorType();
        return out;
    };
    KLLinguist* linguist = KLLinguist::sharedInstance();
    linguist->setL1(language("en_US"));
    // A pair whose language 1 equals the linguist's language 1 has its source on side 1 and its
    // translation on side 0; any other pair gets 0 then 1.
    EXPECT_EQ(sides(), (QList<int>{0, 1, 1, 0})); // newest first: the pair spoken in Spanish
    linguist->setL1(language("es_ES"));
    EXPECT_EQ(sides(), (QList<int>{1, 0, 0, 1}));
    linguist->setL1(language("fr_FR"));
    // fr_FR matches neither pair, so both read as source 0, translation 1.
    EXPECT_EQ(sides(), (QList<int>{0, 1, 0, 1}));
}

TEST_F(KLNodeManagerTest, AnUnreadableStoreIsMovedAsideAndAFreshOneStarted)
{
    // The length 49 covers the whole sentence without its terminator; repeated 200 times it fills
    // 9800 bytes.
    const QByteArray garbage("this is not a database, but it is the user's file", 49);
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"garbage",
         [&](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(garbage.repeated(200));
         }},
        {"another program's database",
         [](const QString& path) {
             // A separate connection name keeps this connection from clashing with any other; the
             // handle is dropped before removeDatabase, as Qt requires for a connection no longer
             // in use.
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
             db.setDatabaseName(path);
             ASSERT_TRUE(db.open());
             QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes (body TEXT)"));
             db.close();
             db = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
         }},
    };
    for (const auto& c : cases) {
        useEdition(QStringLiteral("QX"));
        const QString path = ObjectStore::defaultPath();
        // The folder is emptied and made again so that the moved-aside file counted below is the
        // only one there.
        QDir(QFileInfo(path).path()).removeRecursively();
        QDir().mkpath(QFileInfo(path).path());
        c.make(path);
        QFile original(path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // The prepared bytes are kept to compare with the file that was set aside.
        const QByteArray before = original.readAll();
        original.close();

        KLNodeManager* manager = KLNodeManager::sharedInstance();
        // The fresh store has no history to list.
        EXPECT_TRUE(manager->nodes().isEmpty()) << c.what;
        const QStringList moved =
            QDir(QFileInfo(path).path()).entryList({QStringLiteral("CoreDataStack.sqlite.unreadable-*")});
        ASSERT_EQ(moved.size(), 1) << c.what;
        QFile kept(QFileInfo(path).dir().filePath(moved[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before) << c.what; // the user's file, untouched

        manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
        // A save into the fresh store survives a relaunch, so the new file works.
        EXPECT_EQ(relaunch()->nodes().size(), 1) << c.what;
    }
}

TEST_F(KLNodeManagerTest, WithoutAStorePairsStillWorkInMemory)
{
    useEdition(QStringLiteral("QX"));
    // A folder where the store's folder should be: nothing can be created there.
    const QString folder = QFileInfo(ObjectStore::defaultPath()).path();
    // Only the parent is created; the store's folder path is then taken by a regular file, so no
    // folder can be made there.
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
    EXPECT_EQ(manager->node()->text2(), QStringLiteral("Hola"));
    // Without a store there is no history, though the current pair still takes its translation.
    EXPECT_TRUE(manager->nodes().isEmpty());
    EXPECT_TRUE(manager->messages().isEmpty());
    // The blocking file is left as it was, not replaced by a folder.
    EXPECT_TRUE(QFileInfo(folder).isFile());
}

TEST_F(KLNodeManagerTest, ALongHistoryIsReadByRowsAndFollowsUnsavedChanges)
{
    useEdition(QStringLiteral("QX"));
    // More pairs than one read brings in, written straight to the file: "pair 0" is the oldest.
    constexpr int kPairs = 700;
    {
        ObjectStore store(ObjectStore::defaultPath());
        QString error;
        ASSERT_TRUE(store.open(&error)) << qPrintable(error);
        std::vector<NodeRecord> records(kPairs);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < kPairs; ++i) {
            NodeRecord& r = records[static_cast<size_t>(i)];
            r.text1 = QStringLiteral("pair %1").arg(i);
            // Pair 5 is left untranslated so the listing must skip it; odd pairs are spoken in
            // en_US, even ones in es_ES, and dates are one millisecond apart starting a day ago.
            r.text2 = i == 5 ? QString("") : QStringLiteral("par %1").arg(i); // one untranslated row
            r.codeL1 = i % 2 ? QStringLiteral("en_US") : QStringLiteral("es_ES");
            r.codeL2 = i % 2 ? QStringLiteral("es_ES") : QStringLiteral("en_US");
            r.creationDate = r.updateDate = start.addMSecs(i);
        }
        ASSERT_TRUE(store.save(records, {}, &error).has_value()) << qPrintable(error);
    }
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    // The newest row is read alone at start, ahead of the listing.
    EXPECT_EQ(manager->node()->text1(), QStringLiteral("pair 699")); // the newest, read alone
    // 699 rows: all 700 pairs except untranslated pair 5.
    ASSERT_EQ(manager->nodeCount(), kPairs - 1);
    ASSERT_EQ(manager->messageCount(), 2 * (kPairs - 1));
    for (int row : {0, 1, 300, 693, kPairs - 2}) {
        // Newest first, row r is pair 699 − r down to row 693 (pair 6); from row 694 on the skip
        // of pair 5 shifts it by one, so row 694 is pair 4 and row 698 pair 0.
        const int pair = row < 694 ? 699 - row : 698 - row; // pair 5 is not listed
        ASSERT_TRUE(manager->nodeAt(row)) << row;
        EXPECT_EQ(manager->nodeAt(row)->text1(), QStringLiteral("pair %1").arg(pair)) << row;
        const std::optional<KLMessage> source = manager->messageAt(2 * row);
        const std::optional<KLMessage> translation = manager->messageAt(2 * row + 1);
        ASSERT_TRUE(source && translation) << row;
        EXPECT_EQ(source->message(), QStringLiteral("pair %1").arg(pair)) << row;
        EXPECT_EQ(translation->message(), QStringLiteral("par %1").arg(pair)) << row;
        EXPECT_EQ(source->authorType(), pair % 2 ? 1 : 0) << row; // en_US is language 1
    }
    EXPECT_EQ(manager->nodes().size(), kPairs - 1);
    // A row past the end yields nullptr rather than failing.
    EXPECT_EQ(manager->nodeAt(kPairs - 1), nullptr);

    // Changes not yet saved move, add and drop rows at once; a save keeps the same order.
    KLNode* old = manager->nodeAt(500);
    const QString oldText = *old->text1();
    old->setUpdateDate(QDateTime::currentDateTimeUtc().addSecs(60)); // now the newest
    manager->createNewNode();
    manager->updateNodeWithText1(QStringLiteral("new"), QStringLiteral("nuevo"));
    // Row 10 loses its translation and leaves the listing, so with the new pair added the count
    // stays 699.
    manager->nodeAt(10)->setText2(QString(""));
    const auto firstRows = [&] {
        QStringList out;
        for (int row = 0; row < 3; ++row)
            out << *manager->nodeAt(row)->text1();
        return out;
    };
    EXPECT_EQ(manager->nodeCount(), kPairs - 1);
    EXPECT_EQ(firstRows(), (QStringList{oldText, "new", "pair 699"}));

    // The whole conversation, read in one walk along the file, agrees with the rows read one by one, with pairs
    // changed in memory (one moved back in time, one dropped above) and one inserted but not saved among them.
    KLNode* movedBack = manager->nodeAt(200);
    // Two days back is older than every stored pair, so this pair moves to the last row.
    movedBack->setUpdateDate(QDateTime::currentDateTimeUtc().addDays(-2));
    // Inserted straight into the context, bypassing createNewNode, with the same date as row 300
    // so it ties with a stored pair.
    KLNode* unsaved = manager->managedObjectContext()->insertNewNode();
    unsaved->setText1(QStringLiteral("unsaved"));
    unsaved->setText2(QStringLiteral("sin guardar"));
    unsaved->setCodeL1(QStringLiteral("en_US"));
    unsaved->setUpdateDate(manager->nodeAt(300)->updateDate());
    const auto bubbleText = [](const KLMessage& m) {
        return QString::number(m.authorType()) + QLatin1Char(':') + m.message().value_or(QStringLiteral("<absent>"));
    };
    QStringList oneByOne;
    for (int row = 0; row < manager->messageCount(); ++row)
        oneByOne << bubbleText(manager->messageAt(row).value_or(KLMessage(std::nullopt, -1)));
    QStringList inOneWalk;
    for (const KLMessage& m : manager->messages())
        inOneWalk << bubbleText(m);
    // 700 pairs in all: the 699 listed plus the unsaved one, two bubbles each.
    EXPECT_EQ(oneByOne.size(), 2 * kPairs);
    EXPECT_EQ(inOneWalk, oneByOne);
    // The last bubble is the translation of the pair moved back in time, now the oldest.
    EXPECT_TRUE(oneByOne.last().endsWith(QLatin1Char(':') + *movedBack->text2())) << qPrintable(oneByOne.last());

    manager->saveNodes();
    // Saving must not reorder what is already listed.
    EXPECT_EQ(firstRows(), (QStringList{oldText, "new", "pair 699"}));
    KLNodeManager* again = relaunch();
    // The unsaved pair was written by the save, so the new run lists all 700.
    EXPECT_EQ(again->nodeCount(), kPairs);
    EXPECT_EQ(again->node()->text1(), oldText);
    // oldText is "pair 199", so mid(5) gives "199" and its translation is "par 199".
    EXPECT_EQ(texts({again->nodeAt(0), again->nodeAt(1), again->nodeAt(2)}),
              (QStringList{oldText + "/par " + oldText.mid(5), "new/nuevo", "pair 699/par 699"}));
}

// A history longer than a few reads, in both orders and with rows lacking a date: pairs far from the rows read
// (found by their texts) change, leave, move to either end, and one unsaved pair ties with a stored date. Row by
// row, the listing then agrees with one walk along the file, with an order worked out here from the values, and
// with a copy kept up to date from the rows reported as inserted, removed and changed; so it does after the save
// and in a fresh run.
TEST_F(KLNodeManagerTest, ALongHistoryFollowsChangesFarFromTheRowsReadInEitherOrder)
{
    struct Case {
        const char* edition; // QX lists the newest first, GZ the oldest
        bool someUndated;
    };
    // Both listing orders, each with and without undated rows.
    for (const Case& c : {Case{"QX", false}, Case{"GZ", false}, Case{"QX", true}, Case{"GZ", true}}) {
        SCOPED_TRACE(std::string(c.edition) + (c.someUndated ? " with undated rows" : ""));
        // The previous case's manager is dropped before its file is removed.
        KLNodeManager::resetForTesting();
        QFile::remove(ObjectStore::defaultPath());
        useEdition(QLatin1String(c.edition));
        const bool ascending = QLatin1String(c.edition) == QLatin1String("GZ");
        // Long enough that the listing must read rows far from both ends in several reads.
        constexpr int kPairs = 3000;
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        // What is listed, as (date, id, text1); rows get ids 1, 2, … in the order written.
        struct Listed {
            qint64 date;
            qint64 id;
            QString text1;
        };
        std::vector<Listed> expected;
        {
            ObjectStore store(ObjectStore::defaultPath());
            QString error;
            ASSERT_TRUE(store.open(&error)) << qPrintable(error);
            std::vector<NodeRecord> records(kPairs);
            for (int i = 0; i < kPairs; ++i) {
                NodeRecord& r = records[static_cast<size_t>(i)];
                r.text1 = QStringLiteral("pair %1").arg(i);
                // Pairs 5, 102, 199, … (every 97th) are untranslated and never listed.
                r.text2 = i % 97 == 5 ? QString("") : QStringLiteral("par %1").arg(i);
                r.codeL1 = QStringLiteral("en_US");
                r.codeL2 = QStringLiteral("es_ES");
                // With someUndated, pairs 3, 503, …, 2503 get no date; the expected order gives
                // them the smallest qint64, so they sort as the oldest.
                if (!(c.someUndated && i % 500 == 3))
                    r.creationDate = r.updateDate = start.addMSecs(i / 2); // pairs of equal dates
                if (!r.text2->isEmpty())
                    expected.push_back(
                        {r.updateDate.isValid() ? r.updateDate.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
                         i + 1, *r.text1});
            }
            ASSERT_TRUE(store.save(records, {}, &error).has_value()) << qPrintable(error);
        }
        KLNodeManager* manager = relaunch();
        NodeContext* context = manager->managedObjectContext();
        // Takes every other bubble, the source of each pair, read row by row; a row that cannot be
        // read shows as "<unread>".
        const auto pairRows = [&] {
            QStringList out;
            for (int row = 0; row < manager->messageCount(); row += 2)
                out << manager->messageAt(row)
                           .value_or(KLMessage(QStringLiteral("<unread>"), 0))
                           .message()
                           .value_or(QStringLiteral("<absent>"));
            return out;
        };
        // The same sources taken from one messages() call.
        const auto oneWalk = [&] {
            QStringList out;
            const QList<KLMessage> bubbles = manager->messages();
            for (int i = 0; i < bubbles.size(); i += 2)
                out << bubbles[i].message().value_or(QStringLiteral("<absent>"));
            return out;
        };
        // Sorts the expected rows by (date, id), ascending for GZ and descending for QX, into the
        // order the listing must show.
        const auto inOrder = [&] {
            std::vector<Listed> sorted = expected;
            std::stable_sort(sorted.begin(), sorted.end(), [ascending](const Listed& a, const Listed& b) {
                return ascending ? std::tie(a.date, a.id) < std::tie(b.date, b.id)
                                 : std::tie(a.date, a.id) > std::tie(b.date, b.id);
            });
            QStringList out;
            for (const Listed& l : sorted)
                out << l.text1;
            return out;
        };
        // Finds a stored pair through the context by its two texts; anything but exactly one match
        // gives nullptr.
        const auto stored = [&](int i) {
            QString error;
            const std::optional<QList<KLNode*>> found = context->fetchTranslatedWithTexts(
                QStringLiteral("pair %1").arg(i), QStringLiteral("par %1").arg(i), &error);
            return found && found->size() == 1 ? found->front() : nullptr;
        };
        // Keeps the expected date of a pair in step with a date set on its node.
        const auto setDate = [&](int i, qint64 date) {
            for (Listed& l : expected)
                if (l.text1 == QStringLiteral("pair %1").arg(i))
                    l.date = date;
        };

        // Only the rows at both ends are read; a copy follows what the listing reports.
        ASSERT_EQ(manager->nodeCount(), static_cast<int>(expected.size()));
        // The copy starts from the computed order and from then on changes only through the
        // listing's signals.
        QStringList copy = inOrder();
        const auto textAt = [&](qsizetype row) {
            const std::optional<KLMessage> m = manager->messageAt(static_cast<int>(2 * row));
            return m ? m->message().value_or(QStringLiteral("<absent>")) : QStringLiteral("<unread>");
        };
        // The connections live as long as guard, which is declared after copy and so destroyed
        // before it, so no handler touches copy once it is gone.
        QObject guard;
        // An insert reads the new row's text at its position once the row is there.
        QObject::connect(context, &NodeContext::listedInserted, &guard,
                         [&](qsizetype row) { copy.insert(row, textAt(row)); });
        QObject::connect(context, &NodeContext::listedRemoved, &guard, [&](qsizetype row) { copy.removeAt(row); });
        QObject::connect(context, &NodeContext::listedChanged, &guard, [&](qsizetype row) { copy[row] = textAt(row); });
        // A reset would mean the listing stopped reporting row by row, which this test counts as a
        // failure.
        QObject::connect(context, &NodeContext::listingReset, &guard, [] { ADD_FAILURE() << "listing reset"; });
        EXPECT_EQ(textAt(0), copy.first());
        EXPECT_EQ(textAt(copy.size() - 1), copy.last());

        // Pairs from the middle of the history, far from the rows read at the ends.
        KLNode* newest = stored(1501);
        KLNode* gone = stored(1203);
        KLNode* oldest = stored(2101);
        KLNode* renamed = stored(1700);
        ASSERT_TRUE(newest && gone && oldest && renamed);
        const qint64 now = QDateTime::currentDateTimeUtc().addSecs(60).toMSecsSinceEpoch();
        newest->setUpdateDate(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
        setDate(1501, now);
        // Without a translation the pair leaves the listing, as its removal from the expected rows
        // mirrors.
        gone->setText2(QString(""));
        expected.erase(std::find_if(expected.begin(), expected.end(),
                                    [](const Listed& l) { return l.text1 == QLatin1String("pair 1203"); }));
        // A day before start is earlier than any dated row, though undated rows still sort below
        // it.
        oldest->setUpdateDate(start.addDays(-1));
        setDate(2101, start.addDays(-1).toMSecsSinceEpoch());
        // Only its text1 changes; the pair keeps its place and is reported as changed.
        renamed->setText1(QStringLiteral("renamed"));
        for (Listed& l : expected)
            if (l.text1 == QLatin1String("pair 1700"))
                l.text1 = QStringLiteral("renamed");
        // Unsaved, with the date of pair 1800: it comes after the saved pairs of that date, as it will when saved.
        KLNode* twin = context->insertNewNode();
        twin->setText1(QStringLiteral("twin"));
        twin->setCodeL1(QStringLiteral("en_US"));
        // start + 900 ms is the date of pairs 1800 and 1801; id kPairs + 1 (3001) is above every
        // stored id, as the row it will get on saving.
        twin->setUpdateDate(start.addMSecs(900));
        twin->setText2(QStringLiteral("gemelo"));
        expected.push_back({start.addMSecs(900).toMSecsSinceEpoch(), kPairs + 1, QStringLiteral("twin")});

        const QStringList want = inOrder();
        EXPECT_EQ(manager->nodeCount(), static_cast<int>(want.size()));
        EXPECT_EQ(pairRows(), want);
        EXPECT_EQ(oneWalk(), want);
        EXPECT_EQ(copy, want);
        EXPECT_EQ(texts(manager->nodes()).size(), want.size());

        manager->saveNodes();
        // The save leaves nothing pending in the context.
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ(pairRows(), want);
        EXPECT_EQ(copy, want);
        // Disconnected before the relaunch so the new run's listing cannot touch the copy.
        QObject::disconnect(context, nullptr, &guard, nullptr);
        manager = relaunch();
        EXPECT_EQ(pairRows(), want);
    }
}

TEST_F(KLNodeManagerTest, AStoreOfTheFirstSchemaIsUpgradedInPlace)
{
    useEdition(QStringLiteral("QX"));
    const QString path = ObjectStore::defaultPath();
    QDir().mkpath(QFileInfo(path).path());
    {
        // Builds a store by hand in the first schema: the table, its date index, one pair, the
        // application id and user_version 1.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* statement :
             {"CREATE TABLE KLNode (id INTEGER PRIMARY KEY, text1 TEXT, text2 TEXT, codeL1 TEXT, codeL2 TEXT, "
              "creationDate INTEGER, updateDate INTEGER, isFavorite INTEGER NOT NULL DEFAULT 0)",
              "CREATE INDEX KLNode_updateDate ON KLNode (updateDate)",
              "INSERT INTO KLNode (text1, text2, codeL1, codeL2, creationDate, updateDate) "
              "VALUES ('Hello', 'Hola', 'en_US', 'es_ES', 1, 1)",
              "PRAGMA application_id = 1263291981", "PRAGMA user_version = 1"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        // Closed before the scope ends so the handle is gone when removeDatabase runs.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    KLNodeManager* manager = KLNodeManager::sharedInstance();
    EXPECT_EQ(manager->node()->text2(), QStringLiteral("Hola"));
    // The older schema is upgraded, not mistaken for an unreadable file and set aside.
    EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());
    // The manager is dropped before a separate connection checks the file.
    KLNodeManager::resetForTesting();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), ObjectStore::kSchemaVersion);
    // The upgrade adds both indexes, so the count must be 2.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('KLNode_text2', "
                                          "'KLNode_translated')"))
                && query.next());
    EXPECT_EQ(query.value(0).toInt(), 2);
    // Query and handle are released before removeDatabase, as Qt requires.
    query = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// A second connection to a file, for holding it or changing it behind the store's back.
class SideConnection {
public:
    explicit SideConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        // EXPECT because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(db.open());
    }
    ~SideConnection()
    {
        // database(kName, false) fetches the connection without opening it again.
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool exec(const QString& sql) { return QSqlQuery(QSqlDatabase::database(kName, false)).exec(sql); }

private:
    // A fixed name, so only one SideConnection can exist at a time; the damaged-page test also
    // reaches it by this name.
    static inline const QString kName = QStringLiteral("side");
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList pendingNoticeKeys()
{
    QStringList keys;
    // takePending drains the queue, so each call sees only notices raised since the previous one.
    for (const UserNotices::Notice& notice : UserNotices::shared().takePending())
        keys << notice.messageKey;
    return keys;
}

TEST_F(KLNodeManagerTest, AHealthyStoreThatCannotBeUsedNowIsLeftUntouched)
{
    const struct {
        const char* what;
        const char* prepare; // run on a side connection that stays open while the app starts
        const char* notice;
    } cases[] = {
        {"written by a newer version", "PRAGMA user_version = 99", "HistoryStoreNewer"},
        {"held by another connection", "BEGIN EXCLUSIVE", "HistoryStoreBusy"},
    };
    for (const auto& c : cases) {
        useEdition(QStringLiteral("QX"));
        const QString path = ObjectStore::defaultPath();
        QDir(QFileInfo(path).path()).removeRecursively();
        // Writes one pair to a fresh store, then drops the manager and any notices it raised.
        KLNodeManager::sharedInstance()->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
        KLNodeManager::resetForTesting();
        UserNotices::resetForTesting();

        // Held through a unique_ptr so the connection can be closed partway through the iteration.
        auto side = std::make_unique<SideConnection>(path);
        ASSERT_TRUE(side->exec(QLatin1String(c.prepare))) << c.what;
        // Taken while the side connection holds the file, to compare once the app has tried to use
        // it.
        const QByteArray before = fileBytes(path);

        QElapsedTimer clock;
        clock.start();
        KLNodeManager* manager = KLNodeManager::sharedInstance();
        // The lock is held until the end of the case: waiting for it would never end.
        EXPECT_LT(clock.elapsed(), 30000) << c.what << ": the start waits briefly, not for the whole lock";
        EXPECT_TRUE(manager->nodes().isEmpty()) << c.what;
        manager->updateNodeWithText1(QStringLiteral("Bye"), QStringLiteral("Adiós"));
        EXPECT_EQ(manager->node()->text2(), QStringLiteral("Adiós")) << c.what << ": pairs still work in memory";
        // Starting a new pair saves, which must not reach the file.
        manager->createNewNode();

        EXPECT_EQ(fileBytes(path), before) << c.what << ": the file, byte for byte";
        EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList({QStringLiteral("*.unreadable-*")}).isEmpty()) << c.what;
        // Exactly one notice, with the key for this case.
        EXPECT_EQ(pendingNoticeKeys(), QStringList{QLatin1String(c.notice)}) << c.what << ": told once";

        // Once the other side lets go (or the newer version is gone), the history is there again.
        side->exec(QStringLiteral("ROLLBACK"));
        side->exec(QStringLiteral("PRAGMA user_version = 1"));
        side.reset();
        EXPECT_EQ(texts(relaunch()->nodes()), QStringList{QStringLiteral("Hello/Hola")}) << c.what;
    }
}

TEST_F(KLNodeManagerTest, APageFoundDamagedAfterTheOpenSetsTheFileAsideAndKeepsThePairsInMemory)
{
    useEdition(QStringLiteral("QX"));
    const QString path = ObjectStore::defaultPath();
    QDir(QFileInfo(path).path()).removeRecursively();
    {
        ObjectStore store(path);
        QString error;
        ASSERT_TRUE(store.open(&error)) << qPrintable(error);
        // Enough long rows that the table spans many leaf pages; dates rise with i, so pair 1999
        // is the newest.
        std::vector<NodeRecord> records(2000);
        for (int i = 0; i < 2000; ++i) {
            NodeRecord& r = records[static_cast<size_t>(i)];
            r.text1 = QStringLiteral("pair %1 with a text long enough to fill the pages").arg(i);
            r.text2 = QStringLiteral("par %1").arg(i);
            r.codeL1 = QStringLiteral("en_US");
            r.codeL2 = QStringLiteral("es_ES");
            r.creationDate = r.updateDate = QDateTime::fromMSecsSinceEpoch(1000 + i, Qt::UTC);
        }
        ASSERT_TRUE(store.save(records, {}, &error)) << qPrintable(error);
    }
    // The table's first leaf holds the oldest pairs: the open and the newest pair never read it.
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        SideConnection side(path);
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("side"), false));
        // dbstat lists the database's pages; ordering the table's leaves by path gives the
        // leftmost one, which holds the lowest row ids, the oldest pairs.
        if (!query.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'KLNode' AND pagetype = 'leaf' "
                                       "ORDER BY path LIMIT 1"))
            || !query.next())
            GTEST_SKIP() << "this SQLite has no dbstat table";
        page = query.value(0).toLongLong();
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
        pageSize = query.value(0).toLongLong();
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page p starts at (p − 1) × pageSize: page 3 of 4096-byte
        // pages starts at byte 8192.
        ASSERT_TRUE(file.seek((page - 1) * pageSize));
        // Fills the whole page with 0xff bytes.
        file.write(QByteArray(static_cast<qsizetype>(pageSize), '\xff'));
    }
    const QByteArray damaged = fileBytes(path);

    KLNodeManager* manager = KLNodeManager::sharedInstance();
    // The open and the newest pair avoid the damaged page, so start-up succeeds.
    EXPECT_EQ(manager->node()->text2(), QStringLiteral("par 1999"));
    // The conversation reads the pairs' values without making them objects; its walk meets the damaged page.
    EXPECT_TRUE(manager->messages().isEmpty()) << "the read that meets the damaged page fails";
    const QStringList moved =
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("CoreDataStack.sqlite.unreadable-*")});
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(path).dir().filePath(moved[0])), damaged) << "the user's file, untouched";

    // The pair in memory stays and goes into the fresh file; nothing else came from the old one.
    EXPECT_EQ(manager->node()->text2(), QStringLiteral("par 1999"));
    // Only the in-memory pair's two bubbles remain.
    EXPECT_EQ(manager->messageCount(), 2);
    manager->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
    // The update filled in the current pair, so "par 1999" became "Hello/Hola"; the fresh file
    // holds that single pair.
    EXPECT_EQ(texts(relaunch()->nodes()), QStringList{QStringLiteral("Hello/Hola")});
}

TEST_F(KLNodeManagerTest, FailedSavesTellTheUserOnceWhy)
{
    useEdition(QStringLiteral("QX"));
    const QString path = ObjectStore::defaultPath();
    KLNodeManager* manager = KLNodeManager::sharedInstance();
    manager->updateNodeWithText1(QStringLiteral("first"), QStringLiteral("primero"));
    ASSERT_TRUE(pendingNoticeKeys().isEmpty());

    // A full disk: no file may grow. Root is held to this limit too.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit full = old;
    full.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size());
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // Texts this long make each save need more room than the file has.
    const QString big(200000, QLatin1Char('x'));
    manager->createNewNode();
    manager->updateNodeWithText1(big, big);
    manager->createNewNode();
    // A different text1 makes this a second, distinct pair, so a second save also fails.
    manager->updateNodeWithText1(big + QLatin1Char('y'), big);
    // The limit and handler are restored before any assertion that could end the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    const QList<UserNotices::Notice> notices = UserNotices::shared().takePending();
    ASSERT_EQ(notices.size(), 1) << "told once, however often it fails";
    EXPECT_EQ(notices.first().messageKey, QStringLiteral("HistorySaveFailed"));
    EXPECT_FALSE(notices.first().detail.isEmpty());
    // The reason is shown to the user, so it must not carry the pair's text.
    EXPECT_FALSE(notices.first().detail.contains(QLatin1String("xxxx"))) << "the user's text is not in the reason";

    // The changes stay for the next save, which succeeds once there is room again.
    manager->createNewNode();
    // The first pair plus the two large ones that failed to save earlier.
    EXPECT_EQ(relaunch()->nodes().size(), 3);
}

TEST_F(KLNodeManagerTest, AReadOnlyStoreTellsTheUserOnceWhy)
{
    // Root ignores file modes, so the save would not fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "file modes do not hold root back";
    const struct {
        const char* what;
        bool folder;
    } cases[] = {{"read-only file", false}, {"read-only folder", true}};
    for (const auto& c : cases) {
        useEdition(QStringLiteral("QX"));
        const QString path = ObjectStore::defaultPath();
        QDir(QFileInfo(path).path()).removeRecursively();
        KLNodeManager::sharedInstance()->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
        KLNodeManager::resetForTesting();
        UserNotices::resetForTesting();
        const QString locked = c.folder ? QFileInfo(path).path() : path;
        // The file, or the folder holding it, is made read-only after the pair was written.
        ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), c.folder ? 0555 : 0444), 0);

        KLNodeManager* manager = relaunch();
        // Reading still works on a read-only store.
        EXPECT_EQ(manager->nodes().size(), 1) << c.what << ": the history still reads";
        manager->updateNodeWithText1(QStringLiteral("Bye"), QStringLiteral("Adiós"));
        manager->createNewNode();
        EXPECT_EQ(pendingNoticeKeys(), QStringList{QStringLiteral("HistorySaveFailed")}) << c.what;
        // Modes are restored so the next iteration can remove the folder.
        chmod(QFile::encodeName(locked).constData(), c.folder ? 0755 : 0644);
    }
}

TEST_F(KLNodeManagerTest, TheStoreFileIsReadableByItsOwnerAlone)
{
    useEdition(QStringLiteral("QX"));
    KLNodeManager::sharedInstance()->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(ObjectStore::defaultPath()).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits: owner read and write, nothing for anyone
    // else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
}
