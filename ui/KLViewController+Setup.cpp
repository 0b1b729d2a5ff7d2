// Set-up at load, appearance and disappearance, segue preparation.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "model/TextCleaning.h"
#include "platform/Scheduler.h"
#include "platform/ui/Images.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QTextCursor>
#include <utility>

void KLViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    if (!Settings::has(Settings::soundEffects)) {
        Settings::set(Settings::soundEffects, true);
        Settings::synchronize();
    }

    m_linguist = KLLinguist::sharedInstance();
    m_configurator = KLConfigurator::sharedInstance();
    m_nodeManager = KLNodeManager::sharedInstance();

    m_recognizer = KLRecognizer::sharedInstance()->initWithSpeechProvider(0);
    if (m_recognizer)
        m_recognizer->setDelegate(this);

    m_synthesizer = new KLSynthesizer(this);
    m_synthesizer->setDelegate(this);

    m_translator = KLTranslator::sharedInstance();

    if (m_txtL1)
        m_txtL1->setPlainText(QString());
    if (m_txtL2)
        m_txtL2->setPlainText(QString());

    localizeControls();

    // A tab bar controller would take this screen as its delegate here; the desktop scenes sit in none.

    if (EditionTraits::current().opensAndClosesKeyboardBySwipe) {
        addOneFingerSwipeUpGestureRecognizer();
        addOneFingerSwipeDownGestureRecognizer();
    }

    if (sceneTag() == MainScene)
        setUpMainScene();
    else if (sceneTag() == EditingScene)
        setUpEditingScene();

    // Translating and text input: the controls' actions and the text views' delegate calls.
    connectTextInputAndTranslating();
    connectListeningAndSpeaking();
    connectSharingAndRating();
    connectLanguagesAndTextActions();
    connectSettingsAndTable();
}

void KLViewController::setUpMainScene()
{
    m_activeTextView = m_txtL1;
    const EditionTraits& edition = EditionTraits::current();
    makeVuMeter();
    if (edition.opensEditingOnTapOfSource && m_txtL1)
        new TapGestureRecognizer(m_txtL1, [this] { txtL1TapRecognized(); });
    if (edition.picksTargetLanguageAtFirstStart) {
        const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
        if (node && node->text1() == QString() && node->text2() == QString()) {
            Scheduler::after(1.2, this, [this] {
                // A new button of tag 2: the picker for the target language.
                QObject sender;
                Outlets::setTag(&sender, 2);
                segueToLanguageTableView(&sender);
            });
        }
    }
}

void KLViewController::setUpEditingScene()
{
    const EditionTraits& edition = EditionTraits::current();
    using Side = EditionTraits::EditingSceneSide;
    if (edition.flipsBetweenSides()) {
        if (m_linguist) {
            m_linguist->addObserver(QStringLiteral("l2.coreName"), this,
                                    [this](const QString& keyPath, const QVariant& oldValue, const QVariant& newValue) {
                                        observeValueForKeyPath(keyPath, oldValue, newValue);
                                    });
            m_observesLinguist = true;
        }
        m_activeTextView = m_txtL1;
        if (m_languageSwitcher) {
            m_languageSwitcher->setSelectedSegmentIndex(0);
            m_languageSwitcher->setHidden(true);
        }
        // Both text views share the accessory bar, which the scene lays out under them.
        if (m_inputAccessoryView)
            m_inputAccessoryView->show();
        segmentedControlCustomization();
    } else if (edition.editingSceneSide == Side::HandedOver) {
        const int handedTag = m_activeTextView ? Outlets::tag(m_activeTextView) : 0;
        if (handedTag == 2) {
            if (m_txtL1)
                m_txtL1->hide();
            if (m_txtL2)
                m_txtL2->show();
            m_activeTextView = m_txtL2;
            if (m_btnListenInAccessory)
                m_btnListenInAccessory->hide();
            if (m_btnClearInAccessory)
                m_btnClearInAccessory->hide();
            showImage(m_imgInputAccessoryBackground, QStringLiteral("DMEditingAccessoryGreenBackground"));
            showImage(m_imgBackground, QStringLiteral("DMBackgroundEditingGreen"));
        } else if (handedTag == 1) {
            if (m_txtL1)
                m_txtL1->show();
            m_activeTextView = m_txtL1;
            if (m_txtL2)
                m_txtL2->hide();
        }
    } else if (edition.editingSceneSide == Side::Translation) {
        m_activeTextView = m_txtL2;
    } else if (edition.editingSceneSide == Side::Source) {
        m_activeTextView = m_txtL1;
    }
}

void KLViewController::showImage(QLabel* imageView, const QString& literalName)
{
    if (!imageView)
        return;
    const QSize size = imageView->size().isEmpty() ? QSize(1024, 768) : imageView->size();
    imageView->setPixmap(Images::pixmap(literalName, size));
    imageView->setProperty("imageName", literalName);
}

void KLViewController::viewWillAppear(bool animated)
{
    observeNotifications();
    ViewController::viewWillAppear(animated);
    const EditionTraits& edition = EditionTraits::current();
    if (sceneTag() == MainScene) {
        retranslateIfTextChanged();
        // Back from an editing scene that worked on the translation, the main scene works on the source.
        if (edition.editingSceneSide == EditionTraits::EditingSceneSide::Translation)
            m_activeTextView = m_txtL1;
    }
    if (sceneTag() == EditingScene
        && edition.retranslateOnReturn == EditionTraits::RetranslateOnReturn::AfterEditingSceneVisit)
        setEditingSceneVisited(true);
    // The editing scene opens on the source as the main scene shows it (the refresh keeps it where the pair
    // holds the same text), with the carets after the texts, where the user goes on writing or dictating.
    const std::optional<QString> carried = std::exchange(m_carriedSourceText, std::nullopt);
    if (carried && m_txtL1)
        m_txtL1->setPlainText(*carried);
    updateUI();
    if (carried) {
        for (QTextEdit* textView : {m_txtL1.data(), m_txtL2.data()})
            if (textView)
                textView->moveCursor(QTextCursor::End);
    }
    if (m_recognizer)
        m_recognizer->initializeASRSoundEffects();
}

void KLViewController::retranslateIfTextChanged()
{
    // Translate in the editing scene asked for a translation here, with this scene's look.
    const bool asked = std::exchange(m_translateOnReturn, false);
    if (textChangedInEditingScene() || asked)
        Scheduler::after(0.2, this, [this] { translate(this); });
}

bool KLViewController::textChangedInEditingScene()
{
    using Retranslate = EditionTraits::RetranslateOnReturn;
    const Retranslate rule = EditionTraits::current().retranslateOnReturn;
    const bool checks =
        rule == Retranslate::Always || (rule == Retranslate::AfterEditingSceneVisit && editingSceneVisited());
    if (!checks || !m_nodeManager)
        return false;
    const KLNode* node = m_nodeManager->node();
    if (!node)
        return false;
    // An absent text1 (a fresh pair) is no changed text: nothing to translate.
    const std::optional<QString> text1 = node->text1();
    if (!text1 || text1->isEmpty())
        return false;
    const QString shown = m_txtL1 ? m_txtL1->toPlainText() : QString();
    // The pair holds the source trimmed, as translate sends it: blanks the user left at its ends are no change.
    if (*text1 == shown || *text1 == TextCleaning::trimmingBlanksAndTabs(shown))
        return false;
    if (m_txtL1) {
        m_txtL1->setPlainText(*text1);
        // Writing or dictating goes on after the text, as it did in the editing scene.
        m_txtL1->moveCursor(QTextCursor::End);
    }
    return true;
}

void KLViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    watchNetwork();

    if (sceneTag() == EditingScene) {
        const EditionTraits& edition = EditionTraits::current();
        QTextEdit* first = nullptr;
        if (edition.focusesTextInEditingScene) {
            if (edition.editingSceneSide == EditionTraits::EditingSceneSide::HandedOver)
                first = Outlets::tag(m_activeTextView) == 1 ? m_txtL1.data() : m_txtL2.data();
            else
                first = m_txtL1;
        }
        if (first)
            first->setFocus(Qt::OtherFocusReason);
    }
}

void KLViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    stopObservingNotifications();
}

void KLViewController::observeNotifications()
{
    stopObservingNotifications();
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    if (!inputMethod)
        return;
    m_notificationConnections << connect(inputMethod, &QInputMethod::visibleChanged, this, [this, inputMethod] {
        if (inputMethod->isVisible())
            keyboardWillShow();
        else
            keyboardWillHide();
    });
    // A keyboard that settles its place after it shows, or changes height while up, announces itself again.
    m_notificationConnections << connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this,
                                         [this, inputMethod] {
                                             if (inputMethod->isVisible())
                                                 keyboardWillShow();
                                         });
}

void KLViewController::stopObservingNotifications()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_notificationConnections))
        disconnect(connection);
    m_notificationConnections.clear();
}

void KLViewController::prepareForSegue(StoryboardSegue& segue, QObject* sender)
{
    ViewController::prepareForSegue(segue, sender);
    // The language picker, the settings screen and the editing scene prepare their hand-over here as they
    // are built; any other segue gets no preparation.
    if (segue.identifier == QLatin1String("LanguageTable"))
        prepareLanguageTableSegue(segue, sender);
    if (segue.identifier == QLatin1String("Settings"))
        prepareSettings(segue);
    if (segue.identifier == QLatin1String("Second")) {
        prepareEditingScene(segue, sender);
    }
}

void KLViewController::connectClick(QAbstractButton* button, void (KLViewController::*action)(QObject*))
{
    if (button)
        connect(button, &QAbstractButton::clicked, this,
                [this, button = QPointer<QAbstractButton>(button), action] { (this->*action)(button); });
}
