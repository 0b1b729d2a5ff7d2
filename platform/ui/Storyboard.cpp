/*
 * Builds screens from a named storyboard folder under the bundle's resources. Each scene is a Qt
 * Designer file. sceneFile picks the file, instantiateView reads it with a size cap, strips its
 * images for SceneImages, and builds the widgets with a loader that knows two custom widget
 * classes. instantiateViewControllerWithIdentifier wraps that view in the controller registered
 * for its customClass. An optional Storyboard.plist, read once and cached, names the initial scene
 * and the segues.
 */
#include "platform/ui/Storyboard.h"

#include "platform/BoundedFile.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/SharedInstance.h"
#include "platform/ui/ChatTableView.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/SceneImages.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUiLoader>
#include <memory>

namespace {
QHash<QString, Storyboard::Factory>& factories()
{
    // The registry is shared by every storyboard; registering a class name again replaces the
    // earlier factory.
    static QHash<QString, Storyboard::Factory> registry;
    return registry;
}

// Qt Designer's loader, taught our own widgets.
class SceneLoader : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    // Only these two class names are built here; every other name, including Qt's own widgets,
    // goes to QUiLoader.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className == QLatin1String("SegmentedControl")) {
            auto* widget = new SegmentedControl(parent);
            widget->setObjectName(name);
            return widget;
        }
        if (className == QLatin1String("ChatTableView")) {
            auto* widget = new ChatTableView(parent);
            widget->setObjectName(name);
            return widget;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// QUiLoader's constructor loads every Qt Designer plugin under the library paths (one pulls in Qt Quick and
// QML); our scenes use only Qt's widgets and our own. Made while the paths are empty, it loads none.
std::unique_ptr<SceneLoader> makeSceneLoader()
{
    const QStringList paths = QCoreApplication::libraryPaths();
    // Order matters: the loader is constructed while the list is empty, and the saved paths are
    // restored right after, so the rest of the application keeps its library paths.
    QCoreApplication::setLibraryPaths({});
    auto loader = std::make_unique<SceneLoader>();
    QCoreApplication::setLibraryPaths(paths);
    return loader;
}
}

Storyboard::Storyboard(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

Storyboard* Storyboard::main(const QString& name)
{
    // Only the first call uses the name; later calls return the same storyboard whatever name they
    // pass, until resetForTesting clears it.
    auto& storyboard = SharedInstance<Storyboard>::holder();
    if (!storyboard)
        storyboard = std::make_unique<Storyboard>(name);
    return storyboard.get();
}

void Storyboard::resetForTesting() { SharedInstance<Storyboard>::reset(); }

void Storyboard::registerViewControllerClass(const QString& className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

QString Storyboard::folder() const
{
    return QDir(Bundle::main().resourcePath()).filePath(QStringLiteral("storyboards/") + m_name);
}

QString Storyboard::sceneFile(const QString& identifier) const
{
    // Identifiers name files: nothing that climbs out of the storyboard's folder.
    if (m_name.isEmpty() || identifier.isEmpty() || identifier.contains(QLatin1Char('/'))
        || identifier.startsWith(QLatin1Char('.')) || m_name.contains(QLatin1Char('/'))
        || m_name.startsWith(QLatin1Char('.')))
        return {};
    const QDir dir(folder());
    // On a pad the device-specific file wins when it exists. For example, "Login" tries
    // Login~pad.ui and then Login.ui, and gives an empty path when neither exists.
    if (Device::isPad()) {
        const QString pad = dir.filePath(identifier + QStringLiteral("~pad.ui"));
        if (QFileInfo::exists(pad))
            return pad;
    }
    const QString plain = dir.filePath(identifier + QStringLiteral(".ui"));
    return QFileInfo::exists(plain) ? plain : QString();
}

QWidget* Storyboard::instantiateView(const QString& identifier, QWidget* parent) const
{
    const QString path = sceneFile(identifier);
    if (path.isEmpty()) {
        qCWarning(lcUi) << "storyboard" << m_name << "has no scene" << identifier;
        return nullptr;
    }
    // A scene of Qt Designer is a few tens of kilobytes.
    constexpr qint64 kMaxSceneBytes = 4 * 1024 * 1024;
    QString error;
    std::optional<QByteArray> scene = BoundedFile::read(path, kMaxSceneBytes, &error);
    if (!scene) {
        // Whether the warning is logged is left to BoundedFile::firstRefusal for this path; a null
        // view is returned either way.
        if (BoundedFile::firstRefusal(path))
            qCWarning(lcUi).noquote() << "scene unreadable:" << error;
        return nullptr;
    }
    // Icons and pictures in a scene are given relative to its storyboard folder, and read through Images rather
    // than by the loader.
    SceneImages images;
    QByteArray withoutImages = images.takeFrom(*scene, QDir(folder()), path);
    // The buffer reads the bytes without images, so withoutImages must stay alive until load
    // returns.
    QBuffer file(&withoutImages);
    file.open(QIODevice::ReadOnly);
    const std::unique_ptr<SceneLoader> loader = makeSceneLoader();
    // Relative paths that remain in the scene resolve against the storyboard's folder.
    loader->setWorkingDirectory(QDir(folder()));
    QWidget* view = loader->load(&file, parent);
    if (!view) {
        qCWarning(lcUi) << "scene" << path << "is unreadable:" << loader->errorString();
        return nullptr;
    }
    // The images are applied only after the widgets exist, because takeFrom removed them before
    // loading.
    images.applyTo(view);
    // The code gives a scene's labels texts from the string tables and the services: they show as written.
    PlainText::applyToLabelsUnder(view);
    return view;
}

ViewController* Storyboard::instantiateViewControllerWithIdentifier(const QString& identifier)
{
    QWidget* view = instantiateView(identifier);
    if (!view)
        return nullptr;
    // A scene without a customClass, or with one that no factory is registered for, gets a plain
    // ViewController.
    const QString className = view->property("customClass").toString();
    const auto factory = factories().constFind(className);
    // The controller gets its storyboard before its view.
    ViewController* controller = factory != factories().constEnd() ? (*factory)() : new ViewController();
    controller->setObjectName(identifier);
    controller->setStoryboard(this);
    controller->setView(view);
    return controller;
}

ViewController* Storyboard::instantiateInitialViewController()
{
    // "Main" is used when the definition is missing or has no InitialScene.
    return instantiateViewControllerWithIdentifier(
        definition().value(QStringLiteral("InitialScene"), QStringLiteral("Main")).toString());
}

const QVariantMap& Storyboard::definition() const
{
    if (!m_definition) {
        // The empty map is stored before reading, so a missing or unreadable plist, or one whose
        // root is not a dictionary, is tried only once and then reads as empty.
        m_definition = QVariantMap();
        const QString path = QDir(folder()).filePath(QStringLiteral("Storyboard.plist"));
        if (QFileInfo::exists(path)) {
            const PropertyList::Result read = PropertyList::readFile(path);
            if (read.value && read.value->typeId() == QMetaType::QVariantMap)
                m_definition = read.value->toMap();
            else if (BoundedFile::firstRefusal(path))
                qCWarning(lcUi) << "storyboard definition unreadable:" << read.error;
        }
    }
    return *m_definition;
}

bool Storyboard::hasSegue(const QString& identifier) const
{
    return definition().value(QStringLiteral("Segues")).toMap().contains(identifier);
}

StoryboardSegue Storyboard::segue(const QString& identifier) const
{
    StoryboardSegue segue;
    // An unknown identifier, or a segue whose value is not a dictionary, gives an empty entry, and
    // the default segue with an empty identifier is returned.
    const QVariantMap entry = definition().value(QStringLiteral("Segues")).toMap().value(identifier).toMap();
    if (entry.isEmpty())
        return segue;
    segue.identifier = identifier;
    // The kind defaults to "modal", and the destination defaults to a scene named like the segue
    // itself.
    segue.kind = entry.value(QStringLiteral("kind"), QStringLiteral("modal")).toString();
    segue.destinationScene = entry.value(QStringLiteral("destination"), identifier).toString();
    return segue;
}
