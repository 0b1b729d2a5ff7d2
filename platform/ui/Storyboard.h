#pragma once
#include "platform/ui/StoryboardSegue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;
class ViewController;

// A storyboard: the Qt Designer scenes of resources/storyboards/<name>/, loaded by identifier, and the
// segues between them (Storyboard.plist: "InitialScene" and "Segues" → identifier → {destination, kind}).
// A scene's root widget names its controller class in the dynamic property "customClass".
// On a pad, "<scene>~pad.ui" is taken when it exists.
class Storyboard : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<ViewController*()>;

    explicit Storyboard(const QString& name, QObject* parent = nullptr);
    // The process's main storyboard, made with the given name at the first call; lives for the process.
    static Storyboard* main(const QString& name);
    static void resetForTesting();

    static void registerViewControllerClass(const QString& className, Factory factory);

    QString name() const { return m_name; }
    QString folder() const;
    // The scene's file for the current idiom, or an empty string.
    QString sceneFile(const QString& identifier) const;
    // A new view of the scene, without a controller; null when the scene is missing or unreadable.
    QWidget* instantiateView(const QString& identifier, QWidget* parent = nullptr) const;
    // A new controller with its view loaded; null when the scene is missing.
    ViewController* instantiateViewControllerWithIdentifier(const QString& identifier);
    ViewController* instantiateInitialViewController();

    bool hasSegue(const QString& identifier) const;
    // The segue's destination scene and kind; an empty segue when the storyboard has none of that name.
    StoryboardSegue segue(const QString& identifier) const;

private:
    const QVariantMap& definition() const;

    QString m_name;
    mutable std::optional<QVariantMap> m_definition;
};
