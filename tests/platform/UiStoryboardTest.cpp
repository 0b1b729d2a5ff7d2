/*
 * Checks how a Storyboard finds and loads its scenes: a pad variant chosen by idiom, identifiers
 * kept within the storyboard's folder, unreadable files refused, outlets and tags looked up in a
 * loaded view, controller classes and their life cycle, the shipped storyboard, the plist
 * definition of segues and initial scene, and images that scenes name. Small helpers build
 * Designer XML fragments (child, tagProperty) and one-colour SVG drawings, so the middle pixel of
 * an icon tells which file it came from. Most tests write a fresh bundle with useStoryboard before
 * constructing the Storyboard; one loads the shipped storyboard instead.
 */
#include "UiSceneFixture.h"

#include "platform/Device.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Storyboard.h"
#include "support/FileKinds.h"
#include "support/KeptWarnings.h"
#include "ui/ScreenClasses.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

namespace {

// One widget item for a layout, with optional property XML inside it.
QString child(const QString& cls, const QString& name, const QString& properties = {})
{
    return QStringLiteral(R"(<item><widget class="%1" name="%2">%3</widget></item>)").arg(cls, name, properties);
}

QString tagProperty(int tag)
{
    // stdset="0" makes the tag a dynamic property of the widget, which Outlets::tag reads back.
    return QStringLiteral(R"(<property name="tag" stdset="0"><number>%1</number></property>)").arg(tag);
}

// A drawing of one colour, of the given size.
QByteArray drawing(const char* colour, int width = 16, int height = 16)
{
    // A 16 by 16 drawing by default; width and height are used both for the SVG's size and for the
    // rectangle that fills it.
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2">)"
                          R"(<rect width="%1" height="%2" fill="%3"/></svg>)")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(colour))
        .toUtf8();
}

QRgb middleOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    // For a 16 by 16 image this reads pixel (8, 8); for 40 by 10 it reads (20, 5).
    return image.pixel(image.width() / 2, image.height() / 2);
}

class UiStoryboardTest : public UiSceneTest {};

TEST_F(UiStoryboardTest, ChoosesThePadVariantOnlyOnAPadAndFallsBackToThePlainScene)
{
    struct Case {
        const char* what;
        Device::Idiom idiom;
        bool plain, pad;
        const char* expected; // file name, or "" for no scene
    };
    // Each case says which Main files exist and which file should be chosen; the only fallback is
    // from the pad variant to the plain file, never the other way.
    const Case cases[] = {
        {"phone with both", Device::Idiom::Phone, true, true, "Main.ui"},
        {"pad with both", Device::Idiom::Pad, true, true, "Main~pad.ui"},
        {"pad without its variant", Device::Idiom::Pad, true, false, "Main.ui"},
        {"phone with only the pad variant", Device::Idiom::Phone, false, true, ""},
        {"pad with only the pad variant", Device::Idiom::Pad, false, true, "Main~pad.ui"},
        {"no scene at all", Device::Idiom::Pad, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Other.ui is written in every case, so a missing Main is not down to an empty folder.
        std::map<QString, QByteArray> files{{QStringLiteral("Other.ui"), scene(QStringLiteral("Other"))}};
        if (c.plain)
            files.emplace(QStringLiteral("Main.ui"), scene(QStringLiteral("Main")));
        if (c.pad)
            files.emplace(QStringLiteral("Main~pad.ui"), scene(QStringLiteral("MainPad")));
        useStoryboard(files);
        // The idiom is set before the Storyboard is built, as each case builds its own.
        Device::setIdiom(c.idiom);
        Storyboard storyboard(QStringLiteral("Test"));
        EXPECT_EQ(QFileInfo(storyboard.sceneFile(QStringLiteral("Main"))).fileName(), QLatin1String(c.expected));
        LoggingController* controller = instantiate(storyboard, QStringLiteral("Main"));
        // An empty expected name means no scene at all, so no controller either.
        if (*c.expected == '\0') {
            EXPECT_EQ(controller, nullptr);
            continue;
        }
        ASSERT_NE(controller, nullptr);
        // The view comes from the chosen file; the controller is named after the identifier either way.
        EXPECT_EQ(controller->view()->objectName(),
                  QString::fromLatin1(c.expected) == QLatin1String("Main.ui") ? "Main" : "MainPad");
        EXPECT_EQ(controller->objectName(), QStringLiteral("Main"));
        EXPECT_EQ(controller->storyboard(), &storyboard);
    }
}

TEST_F(UiStoryboardTest, RefusesIdentifiersThatLeaveTheStoryboardFolder)
{
    useBundle(makeBundle({{QStringLiteral("storyboards/Test/Main.ui"), scene(QStringLiteral("Main"))},
                          {QStringLiteral("storyboards/Outside.ui"), scene(QStringLiteral("Outside"))},
                          {QStringLiteral("storyboards/Test/.hidden.ui"), scene(QStringLiteral("Hidden"))}},
                         false));
    Storyboard storyboard(QStringLiteral("Test"));
    // None of these name Main.ui directly: one leaves the folder, one is hidden, one goes into a
    // subfolder, one is empty and one carries the extension; each yields neither a file nor a
    // controller.
    for (const char* identifier : {"../Outside", ".hidden", "sub/Main", "", "Main.ui"}) {
        SCOPED_TRACE(identifier);
        EXPECT_TRUE(storyboard.sceneFile(QLatin1String(identifier)).isEmpty());
        EXPECT_EQ(storyboard.instantiateViewControllerWithIdentifier(QLatin1String(identifier)), nullptr);
    }
    // Storyboard names that are empty or point back to or above storyboards/ give no scene, even
    // for a Main that exists in Test.
    for (const char* name : {"", "../storyboards", ".", "Test/.."}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Storyboard(QLatin1String(name)).sceneFile(QStringLiteral("Main")).isEmpty());
    }
}

TEST_F(UiStoryboardTest, AnUnreadableSceneGivesNoViewAndNoController)
{
    const QByteArray whole = scene(QStringLiteral("Broken"), child(QStringLiteral("QLabel"), QStringLiteral("lbl")));
    // A file with no bytes, bytes that aren't XML, a valid scene cut in half, and a plist in place
    // of a Designer file.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"empty file", QByteArray()},
        {"not XML", QByteArray("\x89PNG\r\n\x1a\n binary")},
        {"cut short", whole.left(whole.size() / 2)},
        {"XML of another kind", QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        useStoryboard(
            {{QStringLiteral("Broken.ui"), c.content}, {QStringLiteral("Good.ui"), scene(QStringLiteral("Good"))}});
        Storyboard storyboard(QStringLiteral("Test"));
        // keep accepts null: it appends a null QPointer, which TearDown then skips.
        QWidget* view = keep(storyboard.instantiateView(QStringLiteral("Broken")));
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(instantiate(storyboard, QStringLiteral("Broken")), nullptr);
        // No controller was made, so not even awakeFromNib was logged.
        EXPECT_TRUE(m_log.isEmpty());
        // The storyboard stays usable.
        EXPECT_NE(instantiate(storyboard, QStringLiteral("Good")), nullptr);
    }
}

TEST_F(UiStoryboardTest, OutletsAreFoundByNameAndTypeAndAbsentOnesAreNull)
{
    // A label tagged 7, an untagged button, a panel nesting a text edit tagged -2, and the
    // project's own SegmentedControl; the root gets tag 1 below.
    const QString children =
        child(QStringLiteral("QLabel"), QStringLiteral("lblTitle"), tagProperty(7))
        + child(QStringLiteral("QPushButton"), QStringLiteral("btnGo"))
        + child(QStringLiteral("QWidget"), QStringLiteral("panel"),
                QStringLiteral(R"(<layout class="QHBoxLayout" name="panelLayout">%1</layout>)")
                    .arg(child(QStringLiteral("QTextEdit"), QStringLiteral("txtDeep"), tagProperty(-2))))
        + child(QStringLiteral("SegmentedControl"), QStringLiteral("segSides"));
    useStoryboard({{QStringLiteral("Main.ui"), scene(QStringLiteral("Main"), children, tagProperty(1))}});
    Storyboard storyboard(QStringLiteral("Test"));
    LoggingController* controller = instantiate(storyboard, QStringLiteral("Main"));
    ASSERT_NE(controller, nullptr);
    QWidget* view = controller->view();

    EXPECT_EQ(Outlets::find<QLabel>(view, "lblTitle")->objectName(), QStringLiteral("lblTitle"));
    EXPECT_FALSE(Outlets::find<QTextEdit>(view, "txtDeep").isNull());         // nested in another widget
    EXPECT_FALSE(Outlets::find<SegmentedControl>(view, "segSides").isNull()); // our own widget class
    // The search includes the root itself, found by the scene's name.
    EXPECT_EQ(Outlets::find<QWidget>(view, "Main"), view);                    // the root by its own name
    EXPECT_TRUE(Outlets::find<QLabel>(view, "btnGo").isNull());               // there, but of another type
    EXPECT_TRUE(Outlets::find<QLabel>(view, "lblMissing").isNull());
    EXPECT_TRUE(Outlets::find<QLabel>(nullptr, "lblTitle").isNull());

    EXPECT_EQ(Outlets::tag(view), 1);
    EXPECT_EQ(Outlets::tag(Outlets::find<QLabel>(view, "lblTitle")), 7);
    EXPECT_EQ(Outlets::tag(Outlets::find<QTextEdit>(view, "txtDeep")), -2);
    // A widget with no tag property reads 0, as a null widget does.
    EXPECT_EQ(Outlets::tag(Outlets::find<QPushButton>(view, "btnGo")), 0);
    EXPECT_EQ(Outlets::tag(nullptr), 0);
    Outlets::setTag(Outlets::find<QPushButton>(view, "btnGo"), 4);
    EXPECT_EQ(Outlets::tag(Outlets::find<QPushButton>(view, "btnGo")), 4);
    // setTag is called on null to check that it is accepted.
    Outlets::setTag(nullptr, 4);

    // An outlet held by a screen becomes null when its widget goes.
    QPointer<QLabel> outlet = Outlets::find<QLabel>(view, "lblTitle");
    delete outlet.data();
    EXPECT_TRUE(outlet.isNull());
    EXPECT_TRUE(Outlets::find<QLabel>(view, "lblTitle").isNull());
}

TEST_F(UiStoryboardTest, TheSceneNamesItsControllerClassAndTheControllerLivesWithItsView)
{
    useStoryboard({{QStringLiteral("Main.ui"), scene(QStringLiteral("Main"))},
                   {QStringLiteral("Plain.ui"),
                    scene(QStringLiteral("Plain")).replace("<string>Logging</string>", "<string>Unknown</string>")}});
    Storyboard storyboard(QStringLiteral("Test"));

    LoggingController* logging = instantiate(storyboard, QStringLiteral("Main"));
    ASSERT_NE(logging, nullptr);
    // The controller is a child of its view, so deleting the view deletes the controller, as
    // checked further down.
    EXPECT_EQ(logging->parent(), logging->view());
    // awakeFromNib runs when the view is set; viewDidLoad waits for whatever shows the view, and runs once.
    EXPECT_EQ(m_log, QStringList{QStringLiteral("Main.awakeFromNib")});
    EXPECT_FALSE(logging->isViewLoaded());
    logging->loadViewIfNeeded();
    // The second call logs nothing: viewDidLoad runs once.
    logging->loadViewIfNeeded();
    EXPECT_EQ(m_log, (QStringList{QStringLiteral("Main.awakeFromNib"), QStringLiteral("Main.viewDidLoad")}));

    // A class nobody registered still gets a working plain controller.
    ViewController* plain = storyboard.instantiateViewControllerWithIdentifier(QStringLiteral("Plain"));
    ASSERT_NE(plain, nullptr);
    keep(plain->view());
    EXPECT_EQ(dynamic_cast<LoggingController*>(plain), nullptr);
    QPointer<ViewController> guard(plain);
    delete plain->view();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(UiStoryboardTest, TheShippedStoryboardLoadsEveryScenePerIdiomWithItsOutletsAndImages)
{
    for (const Device::Idiom idiom : {Device::Idiom::Phone, Device::Idiom::Pad}) {
        Device::setIdiom(idiom);
        // The shared storyboard is reset before each idiom, so mainStoryboard builds it again and
        // picks the variant for the idiom just set.
        Storyboard::resetForTesting();
        Storyboard* storyboard = mainStoryboard();
        EXPECT_EQ(storyboard->name(), QStringLiteral("Dragoman"));
        EXPECT_EQ(storyboard->sceneFile(QStringLiteral("Main")).endsWith(QLatin1String("~pad.ui")),
                  idiom == Device::Idiom::Pad);
        const struct {
            const char* scene;
            int tag;
            const char* outlets[3];
        } scenes[] = {{"Main", 1, {"txtL1", "txtL2", "btnTranslate"}}, {"Second", 2, {"txtL1", "txtL2", "btnDone"}}};
        for (const auto& s : scenes) {
            SCOPED_TRACE(std::string(s.scene) + (idiom == Device::Idiom::Pad ? " pad" : " phone"));
            QWidget* view = keep(storyboard->instantiateView(QLatin1String(s.scene)));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->property("customClass").toString(), QStringLiteral("KLViewController"));
            EXPECT_EQ(Outlets::tag(view), s.tag);
            for (const char* outlet : s.outlets)
                EXPECT_FALSE(Outlets::find<QWidget>(view, outlet).isNull()) << outlet;
            EXPECT_EQ(Outlets::tag(Outlets::find<QTextEdit>(view, "txtL1")), 1);
            EXPECT_EQ(Outlets::tag(Outlets::find<QTextEdit>(view, "txtL2")), 2);
        }
        // Images in a scene are resolved against the storyboard's folder.
        QWidget* main = keep(storyboard->instantiateView(QStringLiteral("Main")));
        // The swap button's icon has to load from a file relative to the storyboard's folder and
        // give a non-empty 24 by 24 pixmap.
        QPointer<QToolButton> swap = Outlets::find<QToolButton>(main, "btnSwap");
        ASSERT_FALSE(swap.isNull());
        EXPECT_FALSE(swap->icon().isNull());
        EXPECT_FALSE(swap->icon().pixmap(QSize(24, 24)).isNull());
        // The initial scene of the definition.
        ViewController* initial = storyboard->instantiateInitialViewController();
        ASSERT_NE(initial, nullptr);
        keep(initial->view());
        EXPECT_EQ(initial->objectName(), QStringLiteral("Main"));
    }
}

TEST_F(UiStoryboardTest, SeguesComeFromTheDefinitionWithTheirDefaults)
{
    const QByteArray definition = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>InitialScene</key><string>Start</string>
<key>Segues</key><dict>
  <key>Edit</key><dict><key>destination</key><string>Second</string><key>kind</key><string>popover</string></dict>
  <key>Bare</key><dict><key>note</key><string>no destination, no kind</string></dict>
</dict></dict></plist>)";
    useStoryboard({{QStringLiteral("Storyboard.plist"), definition},
                   {QStringLiteral("Start.ui"), scene(QStringLiteral("Start"))}});
    Storyboard storyboard(QStringLiteral("Test"));
    EXPECT_TRUE(storyboard.hasSegue(QStringLiteral("Edit")));
    const StoryboardSegue edit = storyboard.segue(QStringLiteral("Edit"));
    EXPECT_EQ(edit.identifier, QStringLiteral("Edit"));
    EXPECT_EQ(edit.kind, QStringLiteral("popover"));
    EXPECT_EQ(edit.destinationScene, QStringLiteral("Second"));
    const StoryboardSegue bare = storyboard.segue(QStringLiteral("Bare"));
    // A segue with neither key defaults to modal and to a destination scene named after the segue
    // itself.
    EXPECT_EQ(bare.kind, QStringLiteral("modal"));
    EXPECT_EQ(bare.destinationScene, QStringLiteral("Bare"));
    EXPECT_FALSE(storyboard.hasSegue(QStringLiteral("Nowhere")));
    // An unknown segue comes back as an empty StoryboardSegue, with an empty identifier.
    EXPECT_TRUE(storyboard.segue(QStringLiteral("Nowhere")).identifier.isEmpty());

    // InitialScene picks Start here, not Main.
    LoggingController* initial = dynamic_cast<LoggingController*>(storyboard.instantiateInitialViewController());
    ASSERT_NE(initial, nullptr);
    keep(initial->view());
    EXPECT_EQ(initial->objectName(), QStringLiteral("Start"));
}

TEST_F(UiStoryboardTest, AMissingOrBrokenDefinitionMeansNoSeguesAndTheMainScene)
{
    // An empty string means no definition file is written; the other two are a plist cut short and
    // a plist whose root is not a dict.
    for (const char* content : {"", "<plist><dict><key>Segues</key>", "<plist><array/></plist>"}) {
        SCOPED_TRACE(content);
        std::map<QString, QByteArray> files{{QStringLiteral("Main.ui"), scene(QStringLiteral("Main"))}};
        if (*content)
            files.emplace(QStringLiteral("Storyboard.plist"), QByteArray(content));
        useStoryboard(files);
        Storyboard storyboard(QStringLiteral("Test"));
        EXPECT_FALSE(storyboard.hasSegue(QStringLiteral("Second")));
        ViewController* initial = storyboard.instantiateInitialViewController();
        ASSERT_NE(initial, nullptr);
        keep(initial->view());
        // Without a usable definition, the initial scene falls back to Main.
        EXPECT_EQ(initial->objectName(), QStringLiteral("Main"));
        EXPECT_EQ(initial->performSegueWithIdentifier(QStringLiteral("Second"), nullptr), nullptr);
    }
}

// A scene's icons and pictures are set from their files: the icon's own file for each mode, a picture at its size.
TEST_F(UiStoryboardTest, ASceneSetsEachModesIconAndItsPictures)
{
    // btnModes has red for normal-off and blue for disabled-off plus a bare red file; btnPlain has
    // only a bare blue file; imgWide names its picture through ../Test, which leads back into the
    // same folder.
    const QString children =
        child(QStringLiteral("QToolButton"), QStringLiteral("btnModes"),
              QStringLiteral(R"(<property name="icon"><iconset><normaloff>red.svg</normaloff>)"
                             R"(<disabledoff>blue.svg</disabledoff>red.svg</iconset></property>)"))
        + child(QStringLiteral("QToolButton"), QStringLiteral("btnPlain"),
                QStringLiteral(R"(<property name="icon"><iconset>blue.svg</iconset></property>)"))
        + child(QStringLiteral("QLabel"), QStringLiteral("imgWide"),
                QStringLiteral(R"(<property name="pixmap"><pixmap>../Test/wide.svg</pixmap></property>)"));
    useStoryboard({{QStringLiteral("Main.ui"), scene(QStringLiteral("Main"), children)},
                   {QStringLiteral("red.svg"), drawing("#ff0000")},
                   {QStringLiteral("blue.svg"), drawing("#0000ff")},
                   {QStringLiteral("wide.svg"), drawing("#00ff00", 40, 10)}});
    Storyboard storyboard(QStringLiteral("Test"));
    QWidget* view = keep(storyboard.instantiateView(QStringLiteral("Main")));
    ASSERT_NE(view, nullptr);
    const QIcon modes = Outlets::find<QToolButton>(view, "btnModes")->icon();
    // Normal mode shows the red file and Disabled shows the blue one.
    EXPECT_EQ(middleOf(modes.pixmap(QSize(16, 16))), qRgb(255, 0, 0));
    EXPECT_EQ(middleOf(modes.pixmap(QSize(16, 16), QIcon::Disabled)), qRgb(0, 0, 255));
    EXPECT_EQ(middleOf(Outlets::find<QToolButton>(view, "btnPlain")->icon().pixmap(QSize(16, 16))), qRgb(0, 0, 255));
    const QPixmap wide = Outlets::find<QLabel>(view, "imgWide")->pixmap();
    // The picture keeps its drawn size of 40 by 10, not the 16 by 16 default.
    EXPECT_EQ(wide.size(), QSize(40, 10));
    EXPECT_EQ(middleOf(wide), qRgb(0, 255, 0));
}

// A scene's icon or picture is read as every image is: a FIFO, a device or a drawing over the image bound in its
// place leaves the widget without it, at once, with one warning naming the file however often the scene loads.
TEST_F(UiStoryboardTest, ASceneShowsOnlyPicturesThatAreRegularFilesWithinTheImageBound)
{
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
        bool shown;
    };
    const QString red = tempPath(QStringLiteral("red.svg"));
    QFile redFile(red);
    ASSERT_TRUE(redFile.open(QIODevice::WriteOnly));
    redFile.write(drawing("#ff0000"));
    redFile.close();
    std::vector<Case> cases;
    // The not-regular-file kinds are listed for a path in the storyboard folder with the same name
    // length as the icon files made later.
    const QString longest = tempPath(QStringLiteral("bundle/storyboards/Test/icon-99.svg"));
    // Each kind FileKinds lists (a FIFO, a device and the like) must be refused.
    for (const FileKinds::Kind& kind : FileKinds::notRegularFilesAt(longest))
        cases.push_back({kind.what, kind.make, false});
    cases.push_back({"a link to nothing", [](const QString& p) { return FileKinds::makeLink(p, p + ".gone"); }, false});
    cases.push_back(
        {"a drawing one byte over the image bound",
         [](const QString& p) { return FileKinds::makeSparse(p, drawing("#ff0000") + "<!--", 8 * 1024 * 1024 + 1); },
         false});
    // A link to a real, regular drawing is followed and shown.
    cases.push_back({"a link to a drawing", [&](const QString& p) { return FileKinds::makeLink(p, red); }, true});

    KeptWarnings warnings;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A file of its own for each case: a refused file is warned about once a run.
        const QString name = QStringLiteral("icon-%1.svg").arg(i);
        const QString children =
            child(QStringLiteral("QToolButton"), QStringLiteral("btnIcon"),
                  QStringLiteral(R"(<property name="icon"><iconset><normaloff>%1</normaloff>%1</iconset></property>)")
                      .arg(name))
            + child(QStringLiteral("QLabel"), QStringLiteral("imgPicture"),
                    QStringLiteral(R"(<property name="pixmap"><pixmap>%1</pixmap></property>)").arg(name));
        useStoryboard({{QStringLiteral("Main.ui"), scene(QStringLiteral("Main"), children)}});
        Storyboard storyboard(QStringLiteral("Test"));
        // The case's file is made only after the storyboard is built, at the path the scene will
        // resolve.
        const QString path = QDir(storyboard.folder()).filePath(name);
        ASSERT_TRUE(c.make(path));
        // Warnings are cleared per case so that only this file's warnings are counted.
        warnings.lines.clear();
        // The scene loads twice: the image must be missing or present both times, while the
        // warning may come only once.
        for (int load = 0; load < 2; ++load) {
            QWidget* view = keep(storyboard.instantiateView(QStringLiteral("Main")));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(!Outlets::find<QToolButton>(view, "btnIcon")->icon().isNull(), c.shown);
            EXPECT_EQ(!Outlets::find<QLabel>(view, "imgPicture")->pixmap().isNull(), c.shown);
        }
        // A refused file gets exactly one warning naming its path; a shown file gets none.
        EXPECT_EQ(warnings.lines.filter(path).size(), c.shown ? 0 : 1)
            << warnings.lines.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
