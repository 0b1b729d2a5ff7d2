#pragma once
#include "support/TestEnvironment.h"
#include "ui/KLViewController.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTcpServer>
#include <memory>

// The conversation screen with the operations of its other concerns recorded, so the order of calls shows.
class RecordingScreen : public KLViewController {
public:
    struct Call {
        QString name;
        qint64 atMs;
        int senderTag;
    };
    static QElapsedTimer& clock();
    QList<Call> calls;
    QStringList names() const;

    void translate(QObject* sender) override { record("translate", sender); }
    void prepareForNewNode(QObject* sender) override { record("prepareForNewNode", sender); }
    void addOneFingerSwipeUpGestureRecognizer() override { record("addOneFingerSwipeUpGestureRecognizer"); }
    void addOneFingerSwipeDownGestureRecognizer() override { record("addOneFingerSwipeDownGestureRecognizer"); }
    void txtL1TapRecognized() override { record("txtL1TapRecognized"); }
    void segueToLanguageTableView(QObject* sender) override { record("segueToLanguageTableView", sender); }

private:
    void record(const char* name, QObject* sender = nullptr);
};

// A clean world per test with the real storyboard: the edition chosen by the configuration, a loopback host
// for the network monitor, screens made by the storyboard and shown in a window of their own.
class ScreenTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shipped bundle with BaseProjectPrefix set to `edition` (and, optionally, files replaced).
    void useEdition(const QString& edition, std::map<QString, QByteArray> files = {});
    // A loaded screen of the scene (not shown).
    RecordingScreen* load(const QString& scene);
    // The main scene shown in a window; appearance has run.
    RecordingScreen* showMain();
    // The storyboard's first scene shown in a window of phone size, kept until the test ends; null when none loads.
    ViewController* showInitialScene();
    void setPair(const QString& codeL1, const QString& codeL2, const QString& text1 = {}, const QString& text2 = {});

    QTcpServer m_probeTarget;
    std::vector<std::unique_ptr<QWidget>> m_windows;
};
