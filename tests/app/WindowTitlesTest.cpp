/*
 * Checks that WindowTitle::fitted keeps a title to at most kLongest UTF-16 units, ending a cut
 * title with an ellipsis and never splitting a character. It also checks that the app name and
 * alert titles taken from the string table appear already cut in the root window, in an alert box
 * and in a print job. The second part swaps in a string table with entries millions of units long,
 * so it compares only prefixes.
 */
#include "app/RootWindow.h"
#include "config/KLConfigurator.h"
#include "platform/PropertyList.h"
#include "platform/UserNotices.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/WindowTitle.h"
#include "support/TestEnvironment.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <memory>

namespace {

const QChar kEllipsis(0x2026);

QString repeated(const QString& piece, qsizetype length)
{
    // Repeats the piece enough times to exceed length, then keeps the first length units. For
    // example, "ab" with length 5 gives "ababab" cut to "ababa".
    return piece.repeated(length / piece.size() + 1).first(length);
}

TEST(WindowTitleTest, ALongTitleIsCutWhereACharacterEnds)
{
    const qsizetype most = WindowTitle::kLongest;
    const QString grinning = QString::fromUtf16(u"\U0001F600");
    const QString flag = QString::fromUtf16(u"\U0001F1EB\U0001F1F7");
    // A cut keeps at most kLongest - 1 units plus the ellipsis. A surrogate pair, an accent with
    // its base letter, or a two-pair flag that would straddle that point is dropped whole. With
    // most - 2 letters before a pair, the pair goes; with most - 3 letters, it fits exactly.
    const struct {
        const char* what;
        QString title;
        QString fitted;
    } cases[] = {
        {"a short title", QStringLiteral("Dragoman"), QStringLiteral("Dragoman")},
        {"as long as a title may be", QString(most, u'a'), QString(most, u'a')},
        {"one unit longer", QString(most + 1, u'a'), QString(most - 1, u'a') + kEllipsis},
        {"many times longer", repeated(QStringLiteral("Dragoman "), 50 * most),
         repeated(QStringLiteral("Dragoman "), most - 1) + kEllipsis},
        {"a pair across the cut", QString(most - 2, u'a') + grinning + QStringLiteral("tail"),
         QString(most - 2, u'a') + kEllipsis},
        {"a pair just before the cut", QString(most - 3, u'a') + grinning + QStringLiteral("tail"),
         QString(most - 3, u'a') + grinning + kEllipsis},
        {"an accent after the cut", QString(most - 2, u'a') + QStringLiteral("e\u0301tail"),
         QString(most - 2, u'a') + kEllipsis},
        {"a flag across the cut", QString(most - 3, u'a') + flag + QStringLiteral("tail"),
         QString(most - 3, u'a') + kEllipsis},
        // No character ends before the cut: it falls between code points.
        {"one character as long as the title", QStringLiteral("e") + QString(most + 10, QChar(0x0301)),
         QStringLiteral("e") + QString(most - 2, QChar(0x0301)) + kEllipsis},
    };
    for (const auto& c : cases) {
        const QString fitted = WindowTitle::fitted(c.title);
        EXPECT_EQ(fitted, c.fitted) << c.what;
        EXPECT_LE(fitted.size(), most) << c.what;
    }
}

// The app's name and the alerts' titles come from the string table, which may hold anything up to its size bound.
class WindowTitlesTest : public AppTest {
protected:
    // The app's string table with these entries replaced.
    void useStrings(const QVariantMap& entries)
    {
        const QString table = QStringLiteral("en.lproj/Dragoman.strings");
        QVariantMap strings = PropertyList::readFile(TestEnvironment::sourceResources() + u'/' + table).value->toMap();
        strings.insert(entries);
        useBundle(makeBundle({{table, PropertyList::toXml(strings)}}));
    }
    // Checks a cut without knowing where it fell: the result is short enough, ends with the
    // ellipsis, and everything before the ellipsis is a prefix of the whole.
    static void expectCut(const QString& shown, const QString& whole)
    {
        EXPECT_LE(shown.size(), WindowTitle::kLongest);
        EXPECT_TRUE(shown.endsWith(kEllipsis));
        EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
    }
};

TEST_F(WindowTitlesTest, AHugeNameOrAlertTitleFromTheStringTableIsCut)
{
    // 2 << 20 is 2,097,152 units, far longer than kLongest.
    const QString name = repeated(QStringLiteral("Dragoman "), 2 << 20);
    const QString error = repeated(QStringLiteral("Error "), 2 << 20);
    useStrings({{QStringLiteral("AppName"), name}, {QStringLiteral("Error"), error}});
    // The configurator returns the whole entry; the cut happens only where the text is shown.
    ASSERT_EQ(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName")), name);

    std::unique_ptr<QWidget> window(makeRootWindow());
    ASSERT_NE(window, nullptr);
    expectCut(window->windowTitle(), name);

    // An alert over the window, titled "Error" from the table: its title bar and its heading are cut alike.
    showUserNotices(window.get());
    UserNotices::shared().post(QStringLiteral("test"), QStringLiteral("Something went wrong."));
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (alert = window->findChild<QMessageBox*>(QStringLiteral("Alert"))); }, 30000));
    expectCut(alert->windowTitle(), error);
    // The alert's heading is the same cut title as its title bar.
    EXPECT_EQ(alert->text(), alert->windowTitle());
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Something went wrong."));
    alert->reject();

    // The print job takes the name.
    QPrintDialog* dialog = PrintPanel::present(window.get(), name, QStringLiteral("text"), QFont(), {});
    ASSERT_NE(dialog, nullptr);
    expectCut(dialog->printer()->docName(), name);
    expectCut(dialog->printer()->creator(), name);
    dialog->reject();
}

}
