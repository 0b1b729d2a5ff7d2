#include "ScreenFixture.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "model/NodeContext.h"
#include "platform/ObjectStore.h"
#include "platform/ui/ChatBubbleDelegate.h"
#include "platform/ui/ChatTableView.h"
#include "support/SampleHistory.h"
#include "ui/ConversationTableModel.h"

#include "platform/Eventually.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace {

class ConversationTableTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        useEdition(QStringLiteral("GZ"));
        // An empty history: the store of an earlier test in this process is gone.
        QFile::remove(storePath());
    }
    // The table filling a window of a phone's size, over the history as the store holds it now.
    void showTable()
    {
        manager = KLNodeManager::sharedInstance();
        KLLinguist* linguist = KLLinguist::sharedInstance();
        en = linguist->languageForCode(QStringLiteral("en_US"));
        es = linguist->languageForCode(QStringLiteral("es_ES"));
        linguist->setL1(en);
        linguist->setL2(es);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ChatTableView(window.get());
        view->setObjectName(QStringLiteral("tblMessages"));
        layout->addWidget(view);
        window->resize(420, 780);
        model = ConversationTableModel::attach(view, manager);
        window->show();
        QApplication::processEvents();
    }
    // The window at this size, the table following it.
    void resizeWindow(QSize size)
    {
        window->resize(size);
        ASSERT_EVENTUALLY(view->size() == size, 30000);
    }
    void TearDown() override
    {
        window.reset();
        ScreenTest::TearDown();
        QFile::remove(storePath()); // the next test, in whatever suite, starts from no history
    }
    static QString storePath()
    {
        return QDir(KLNodeManager::applicationDocumentsDirectory()).filePath(QStringLiteral("CoreDataStack.sqlite"));
    }
    // One translated pair, as the screen stores a translation in this edition.
    void addPair(const QString& text1, const QString& text2, KLLanguage* from, KLLanguage* to)
    {
        manager->setShouldCreateNewNode(true);
        manager->updateNodeWithText1(text1, text2, from, to);
    }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3")
                       .arg(model->index(r).data(ChatBubbleDelegate::AuthorTypeRole).toInt())
                       .arg(model->index(r).data(ChatBubbleDelegate::BubbleColorRole).toInt())
                       .arg(model->index(r).data().toString());
        return out;
    }
    auto* delegate() const { return static_cast<ChatBubbleDelegate*>(view->itemDelegate()); }
    QModelIndex rowAtY(int y) const { return view->indexAt(QPoint(view->viewport()->width() / 2, y)); }
    int viewportHeight() const { return view->viewport()->height(); }
    // One notch of a mouse wheel over the rows: down (1) or up (-1).
    void wheelNotch(int direction) const
    {
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent notch(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &notch);
    }

    KLNodeManager* manager = nullptr;
    KLLanguage* en = nullptr;
    KLLanguage* es = nullptr;
    std::unique_ptr<QWidget> window;
    ChatTableView* view = nullptr;
    ConversationTableModel* model = nullptr;
};

// Two bubbles per pair, oldest pair first; a pair written in language 1 puts its source on the left (type 1,
// colour 1) and its translation on the right (type 0, colour 2); a pair written from language 2 the other way.
// Rows follow the history while the table is shown.
TEST_F(ConversationTableTest, RowsFollowTheHistoryWithTheirSidesAndColours)
{
    showTable();
    EXPECT_EQ(model->rowCount(), 0);
    addPair(QStringLiteral("Hello"), QStringLiteral("Hola"), en, es);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("1 1 Hello"), QStringLiteral("0 2 Hola")}));

    QTest::qWait(5); // a later update date
    addPair(QStringLiteral("Gracias"), QStringLiteral("Thanks"), es, en);
    EXPECT_EQ(rows(), QStringList({QStringLiteral("1 1 Hello"), QStringLiteral("0 2 Hola"),
                                   QStringLiteral("0 2 Gracias"), QStringLiteral("1 1 Thanks")}));
    // The rows the view shows are the model's: the newest bubble has a place in it.
    QApplication::processEvents();
    EXPECT_TRUE(view->visualRect(model->index(3)).isValid());
    // A row past the end, as a stale index would ask for, reads as nothing.
    EXPECT_FALSE(model->data(model->index(3).siblingAtRow(4), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->flags(model->index(0)) & (Qt::ItemIsSelectable | Qt::ItemIsEditable));
}

// A row is as high as its text at 14 points in the row's width less the inset less 30, plus 15; a landscape window
// widens the inset from 50 to 100. Shown heights follow the window: its width, and its shape alone too (a window
// made lower but not narrower turns landscape, and its long bubble needs more lines).
TEST_F(ConversationTableTest, RowHeightsFollowTheTextAndTheInset)
{
    showTable();
    const QString longText = QStringLiteral("word ").repeated(60).trimmed();
    addPair(QStringLiteral("Hi"), longText, en, es);
    QApplication::processEvents();
    const QFontMetrics metrics(ChatBubbleDelegate::bubbleFont());
    EXPECT_EQ(view->visualRect(model->index(0)).height(), metrics.height() + 15);
    const int portrait = view->visualRect(model->index(1)).height();
    EXPECT_EQ(portrait, delegate()->rowHeight(longText, view->viewport()->width()));
    EXPECT_GT(portrait, 3 * metrics.height());

    const struct {
        QSize window;
        int inset;
    } shapes[] = {
        {{600, 800}, 50}, {{600, 500}, 100}, {{600, 800}, 50}, {{780, 390}, 100}, {{420, 780}, 50},
    };
    int previous = portrait;
    for (const auto& [size, inset] : shapes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        resizeWindow(size);
        EXPECT_EQ(ConversationTableModel::minimumInset(view), inset);
        const int shown = view->visualRect(model->index(1)).height();
        EXPECT_EQ(shown, delegate()->rowHeight(longText, view->viewport()->width()));
        EXPECT_NE(shown, previous); // each of these changes moves the text's lines
        previous = shown;
    }
}

// A history whose answers of pairs [tallFrom, tallTo) are long: bubbles far taller than the average of the others.
struct TallRows {
    const char* name;
    int pairs;
    int tallFrom;
    int tallTo;
};

// Small steps, down from the top to the end and up again, pass every row through the view: wheel notches and arrow
// keys, over histories whose first or last rows are much taller than the rows measured before them.
TEST_F(ConversationTableTest, SmallStepsShowEveryRowBothWays)
{
    const TallRows histories[] = {
        {"40 pairs, the last 3 answers long", 40, 37, 40},
        {"300 pairs, the last 3 answers long", 300, 297, 300},
        {"40 pairs, the first 3 answers long", 40, 0, 3},
    };
    const struct {
        const char* name;
        std::function<void(int)> step;
    } steps[] = {
        {"wheel", [this](int direction) { wheelNotch(direction); }},
        {"arrow keys", [this](int direction) { QTest::keyClick(view, direction > 0 ? Qt::Key_Down : Qt::Key_Up); }},
    };
    const QString longAnswer = QStringLiteral("a long answer ").repeated(40).trimmed();
    for (const TallRows& history : histories) {
        window.reset();
        KLNodeManager::resetForTesting();
        ASSERT_EQ(writeSampleHistory(history.pairs,
                                     [&](int n) {
                                         const bool tall = n >= history.tallFrom && n < history.tallTo;
                                         return std::pair(QStringLiteral("source %1").arg(n),
                                                          tall ? longAnswer : QStringLiteral("answer %1").arg(n));
                                     }),
                  QString());
        showTable();
        const int count = model->rowCount();
        ASSERT_EQ(count, 2 * history.pairs);
        ASSERT_GT(delegate()->rowHeight(longAnswer, view->viewport()->width()), viewportHeight() / 3);
        const std::function<bool()> atEnd = [&] {
            return view->visualRect(model->index(count - 1)).bottom() == viewportHeight() - 1;
        };
        const std::function<bool()> atTop = [&] { return view->visualRect(model->index(0)).top() == 0; };
        for (const auto& [how, step] : steps) {
            for (const int direction : {1, -1}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 %3")
                                 .arg(QLatin1String(history.name), QLatin1String(how),
                                      QLatin1String(direction > 0 ? "down" : "up"))
                                 .toStdString());
                const auto& arrived = direction > 0 ? atEnd : atTop;
                QList<int> unseen;
                for (int row = 0; row < count; ++row)
                    unseen << row;
                const auto markShown = [&] {
                    const QModelIndex bottom = rowAtY(viewportHeight() - 1);
                    const int first = rowAtY(0).row();
                    const int last = bottom.isValid() ? bottom.row() : count - 1;
                    unseen.removeIf([&](int row) { return row >= first && row <= last; });
                };
                markShown();
                for (int taken = 0; taken < 20 * count && !arrived(); ++taken) {
                    step(direction);
                    markShown();
                }
                EXPECT_TRUE(arrived());
                std::string never;
                for (const int row : unseen)
                    never += ' ' + std::to_string(row);
                EXPECT_TRUE(unseen.isEmpty()) << "never shown:" << never;
            }
        }
    }
}

class LongConversationTableTest : public ConversationTableTest {
protected:
    static constexpr int kPairs = 100000;
    void SetUp() override
    {
        ConversationTableTest::SetUp();
        // Oldest first, "source n" and "translation n"; the current languages are en_US and es_ES.
        ASSERT_EQ(writeSampleHistory(kPairs, QStringLiteral("source %1"), QStringLiteral("translation %1")), QString());
        showTable();
    }
    ObjectStore* store() const { return manager->managedObjectContext()->store(); }
    quint64 rowsRead() const { return store()->rowsRead(); }
    // Few rows next to the history's size: what is shown and the rows read with it.
    static constexpr quint64 kFewRows = kPairs / 20;
};

// The table counts every bubble but reads and measures only what it shows: the oldest pairs at the top.
TEST_F(LongConversationTableTest, ShowsTheRowsInViewWithoutReadingTheRest)
{
    EXPECT_EQ(model->rowCount(), 2 * kPairs);
    EXPECT_EQ(rowAtY(0).row(), 0);
    EXPECT_EQ(rowAtY(0).data().toString(), QStringLiteral("source 0"));
    EXPECT_EQ(rowAtY(viewportHeight() - 1).data().toString().isEmpty(), false);
    view->viewport()->repaint();
    EXPECT_LT(rowsRead(), kFewRows);

    // Scrolling walks on from the rows shown; the far end is read only when asked for.
    const quint64 before = rowsRead();
    for (int step = 0; step < 50; ++step)
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    view->viewport()->repaint();
    EXPECT_GT(rowAtY(0).row(), 0);
    EXPECT_LT(rowsRead() - before, kFewRows);
}

// A jump of the handle to the middle, however it is made, places the rows there through the estimate: the rows
// shown are read and measured, not those passed over, and small steps walk on exactly from there.
TEST_F(LongConversationTableTest, AJumpToTheMiddleReadsOnlyTheRowsShown)
{
    QScrollBar* bar = view->verticalScrollBar();
    const struct {
        const char* name;
        std::function<void()> jump;
    } jumps[] = {
        {"middle click", [&] { QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->rect().center()); }},
        {"Scroll here", [&] { bar->setSliderPosition(bar->maximum() / 2); }},
        {"drag",
         [&] {
             bar->setSliderDown(true);
             bar->setSliderPosition(bar->maximum() / 2);
             bar->setSliderDown(false);
         }},
    };
    for (const auto& [how, jump] : jumps) {
        SCOPED_TRACE(how);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        ASSERT_EQ(rowAtY(0).row(), 0);
        const quint64 before = rowsRead();
        jump();
        EXPECT_GT(rowAtY(0).row(), model->rowCount() * 2 / 5);
        EXPECT_LT(rowAtY(0).row(), model->rowCount() * 3 / 5);
        EXPECT_LT(rowsRead() - before, kFewRows);

        const QModelIndex bottom = rowAtY(viewportHeight() - 1);
        const int y = view->visualRect(bottom).top();
        wheelNotch(1);
        EXPECT_EQ(view->visualRect(bottom).top(), y - 3 * 20);
        wheelNotch(-1);
        EXPECT_EQ(view->visualRect(bottom).top(), y);
    }
}

// Once the app has been idle a moment, a row anywhere (as a jump or a drag asks for it) is found after a short walk
// along the store's index, not by counting the rows from the nearer end of the history.
TEST_F(LongConversationTableTest, ARowAnywhereIsFoundWithoutCountingFromAnEnd)
{
    const auto idle = [this] {
        const quint64 read = rowsRead();
        QApplication::processEvents();
        return rowsRead() == read;
    };
    ASSERT_EVENTUALLY(idle(), 20000);
    for (const int percent : {50, 30, 70, 90, 10}) {
        SCOPED_TRACE(percent);
        const quint64 skipped = store()->rowsSkipped();
        const int row = model->rowCount() / 100 * percent;
        EXPECT_EQ(model->index(row).data().toString(), QStringLiteral("source %1").arg(row / 2));
        EXPECT_LT(store()->rowsSkipped() - skipped, quint64(kPairs / 20));
    }
}

// An answer inserts its own two rows at the end and touches no other; scrolled to, the newest row stands exactly
// at the bottom (the table goes no further), and the scroll bar is at its end.
TEST_F(LongConversationTableTest, AnAnswerInsertsItsOwnRowsAndIsScrolledTo)
{
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    const quint64 before = rowsRead();

    // As the screen does in this edition: a fresh pair for the dictation, then the answer, from language 2.
    manager->createNewNode();
    manager->updateNodeWithText1(QStringLiteral("Buenas noches"), QStringLiteral("Good night"), es, en);
    const int last = model->rowCount() - 1;
    view->scrollTo(model->index(last), QAbstractItemView::PositionAtTop);
    view->viewport()->repaint();
    QApplication::processEvents();

    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2 * kPairs);
    EXPECT_EQ(inserted[0][2].toInt(), 2 * kPairs + 1);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
    for (const QList<QVariant>& change : changed) // the pair's languages changed after it was listed
        EXPECT_GE(change[0].toModelIndex().row(), 2 * kPairs);
    EXPECT_EQ(model->index(last).data().toString(), QStringLiteral("Good night"));
    EXPECT_EQ(model->index(last).data(ChatBubbleDelegate::AuthorTypeRole).toInt(), 1); // English: language 1

    EXPECT_EQ(rowAtY(viewportHeight() - 1).row(), last);
    EXPECT_EQ(view->visualRect(model->index(last)).bottom(), viewportHeight() - 1);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    EXPECT_LT(rowsRead() - before, kFewRows);

    // Back to the top and down to the end again by the scroll bar alone: both ends are exact.
    view->verticalScrollBar()->setValue(0);
    EXPECT_EQ(rowAtY(0).data().toString(), QStringLiteral("source 0"));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_EQ(view->visualRect(model->index(last)).bottom(), viewportHeight() - 1);
}

// The main scene carries the table: shown with the history's bubbles in the edition that converses, hidden in
// the others.
TEST_F(ConversationTableTest, TheMainSceneShowsTheTableOnlyWhereTheEditionConverses)
{
    for (const char* edition : {"GZ", "DM"}) {
        SCOPED_TRACE(edition);
        useEdition(QLatin1String(edition));
        KLNodeManager* history = KLNodeManager::sharedInstance();
        KLLinguist* linguist = KLLinguist::sharedInstance();
        history->setShouldCreateNewNode(true);
        history->updateNodeWithText1(QStringLiteral("Hello"), QStringLiteral("Hola"),
                                     linguist->languageForCode(QStringLiteral("en_US")),
                                     linguist->languageForCode(QStringLiteral("es_ES")));
        RecordingScreen* screen = showMain();
        ASSERT_NE(screen, nullptr);
        auto* table = screen->view()->findChild<ChatTableView*>(QStringLiteral("tblMessages"));
        ASSERT_NE(table, nullptr);
        const bool converses = QLatin1String(edition) == QLatin1String("GZ");
        EXPECT_EQ(table->isVisible(), converses);
        if (converses) {
            ASSERT_NE(table->model(), nullptr);
            EXPECT_EQ(table->model()->rowCount(), 2);
        }
    }
}
}
