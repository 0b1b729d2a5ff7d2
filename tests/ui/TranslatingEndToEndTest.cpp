/*
 * End-to-end tests that drive the main scene and the editing scene with real key presses and
 * clicks against the fixture's loopback service. They then check the screen, the current pair, the
 * texts the service received and the history database. storedPairs reads that database through a
 * separate read-only SQLite connection, so what the app wrote can be compared before and after a
 * failed reply. The second test swaps the fixture's answer function partway through: a reply
 * without translatedText must leave storage untouched, and a working answer then lets the same
 * button send again.
 */
#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/ObjectStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

// The pairs the history file holds, oldest first, as "text1 | text2", read through a connection of their own.
QStringList storedPairs()
{
    // A named connection of its own, so the default connection is left alone; removeDatabase below
    // releases the name again.
    const QString name = QStringLiteral("history-reader");
    QStringList pairs;
    {
        // The QSqlDatabase handle lives in an inner block so it is destroyed before removeDatabase
        // runs; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(ObjectStore::defaultPath());
        // Read-only, so this reader cannot create or alter the file; if the file does not exist
        // yet, open fails and the list comes back empty.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            // Ordering by id puts earlier inserts first; a NULL text2 is shown as "<absent>", so
            // an untranslated pair differs from one with an empty translation.
            query.exec(QStringLiteral("SELECT text1, text2 FROM KLNode ORDER BY id"));
            while (query.next())
                pairs << query.value(0).toString() + QStringLiteral(" | ")
                             + (query.isNull(1) ? QStringLiteral("<absent>") : query.value(1).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return pairs;
}

// The main road: type, translate, see the translation, edit the source in the editing scene, translate again.
TEST_F(TranslatingTest, TypeTranslateEditAndTranslateAgain)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    ASSERT_TRUE(main);
    main->txtL1()->setFocus();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Good morning "));
    // The typed text ends in a blank that DM trims before sending, so the service, the pair and
    // the default answer all see "Good morning", and the reply is "es:Good morning".
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Good morning"); }));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Good morning"));
    EXPECT_EQ(pair()->text2(), QStringLiteral("es:Good morning"));
    EXPECT_EQ(sentTexts(), QStringList{QStringLiteral("Good morning")});
    // The translation comes into view with its expansion, then the source fades back in.
    ASSERT_TRUE(waitFor([main] { return !main->txtL2()->isHidden() && !main->txtL1()->isHidden(); }, 30000));

    KLViewController* second = openEditingScene(main, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->txtL1()->toPlainText(), QStringLiteral("Good morning"));
    // selectAll followed by keyClicks replaces the whole source, so the field holds only "Good
    // evening".
    second->txtL1()->selectAll();
    QTest::keyClicks(second->txtL1(), QStringLiteral("Good evening"));
    // QPointer clears itself when the scene's view is deleted, which is how the wait below detects
    // that the scene has closed.
    QPointer<QWidget> secondView(second->view());
    QTest::mouseClick(second->btnDone(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !secondView; }));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Good evening"));
    ASSERT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Good evening"); }));
    EXPECT_EQ(pair()->text2(), QStringLiteral("es:Good evening"));
    // Two requests in all: the edit made in the editing scene produced the second one.
    EXPECT_EQ(sentTexts().size(), 2);
}

// A reply without a translation in an edition that keeps a history: the alert, both texts as they were, nothing new
// in the history file, and the translate button sends again.
TEST_F(TranslatingTest, AReplyWithoutATranslationShowsTheErrorAndStoresNothing)
{
    useEditionWithService(QStringLiteral("QX"));
    KLViewController* main = showMainScreen();
    ASSERT_TRUE(main);
    main->txtL1()->setFocus();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Good morning"));
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Good morning"); }));
    // Snapshot taken after a successful translation; it is compared whole later to show that the
    // failed reply added no row.
    const QStringList history = storedPairs();
    ASSERT_TRUE(history.contains(QStringLiteral("Good morning | es:Good morning")))
        << history.join(u'\n').toStdString();

    // Valid JSON whose only translation entry lacks translatedText.
    answer = [](const QString&, const QString&) {
        LoopbackHttpServer::Response response;
        response.body = R"({"data":{"translations":[{"detectedSourceLanguage":"en"}]}})";
        return response;
    };
    main->txtL1()->setFocus();
    main->txtL1()->selectAll();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Good evening"));
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    QStringList alerts;
    // Alerts accumulate across polls because takeAlerts closes every alert it reads; the wait ends
    // at the first one.
    ASSERT_TRUE(waitFor([&] {
        alerts += takeAlerts(main);
        return !alerts.isEmpty();
    }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith(localized("Error"))) << alerts.front().toStdString();
    EXPECT_TRUE(alerts.front().endsWith(QStringLiteral("The translation service sent a reply that could not be read.")))
        << alerts.front().toStdString();
    EXPECT_EQ(main->txtL1()->toPlainText(), QStringLiteral("Good evening"));
    // The source keeps the newly typed text, while the view and the pair keep the earlier
    // translation.
    EXPECT_EQ(main->txtL2()->toPlainText(), QStringLiteral("es:Good morning"));
    EXPECT_EQ(pair()->text2(), QStringLiteral("es:Good morning"));
    EXPECT_EQ(storedPairs(), history);
    // The failed request still reached the service, so it counts as the second.
    EXPECT_EQ(sentTexts().size(), 2);

    // The service answers again: the same press sends the text once more, and its translation is stored.
    answer = [](const QString& text, const QString& target) {
        // Same "<target>:<text>" reply as the fixture's default answer, but without its delay; the
        // text is spliced into the JSON unescaped, so it suits only texts without quotes or
        // backslashes.
        LoopbackHttpServer::Response response;
        response.body = QByteArray(R"({"data":{"translations":[{"translatedText":")") + target.toUtf8() + ':'
                        + text.toUtf8() + R"("}]}})";
        return response;
    };
    // Nothing was typed since the failure, and the button is still enabled, so the same source can
    // go out a third time.
    EXPECT_TRUE(main->btnTranslate()->isEnabled());
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Good evening"); }));
    EXPECT_EQ(sentTexts().size(), 3);
    EXPECT_TRUE(storedPairs().contains(QStringLiteral("Good evening | es:Good evening")));
    EXPECT_TRUE(takeAlerts(main).isEmpty());
}

}
