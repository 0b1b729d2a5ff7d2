// Listening on the screen: the listen, stop and cancel buttons, the recognizer's reports with their notices,
// images and fades, the dictated text into the pair, and the input-level meter.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Log.h"
#include "platform/ui/Animations.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Outlets.h"

#include <QMessageBox>

namespace {
constexpr double kFadeSeconds = 0.15;
// The listen button's title while it records, in the editions that title it.
const char* const kRecordingTitle = "I'm lisning";
// The description of a dictation the user cancelled: no failure to show.
const QLatin1String kQueryCancelled("Query cancelled.");
// The listen button whose tag this is makes the source the active side of a new pair (edition GZ).
constexpr int kSourceListenButtonTag = 5;

void setShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

void setEnabled(QWidget* widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}
}

void KLViewController::connectListeningAndSpeaking()
{
    connectClick(m_btnListen, &KLViewController::listen);
    connectClick(m_btnListenInAccessory, &KLViewController::listen);
    connectClick(m_btnStopListening, &KLViewController::stopListening);
    connectClick(m_btnCancelListening, &KLViewController::cancelListening);
    connectClick(m_btnSpeak, &KLViewController::speak);
}

void KLViewController::makeVuMeter()
{
    switch (EditionTraits::current().levelMeter) {
    case EditionTraits::LevelMeter::UnitImages:
        m_vuMeter = new KLVuMeter(KLVuMeter::UnitImages, volumeUnits(), this, this);
        m_vuMeter->hideVuMeterUnits();
        break;
    case EditionTraits::LevelMeter::EqualizerBars:
        m_vuMeter = new KLVuMeter(KLVuMeter::EqualizerBars, m_viewContainer, 5, this);
        break;
    case EditionTraits::LevelMeter::WaveformOverListenButton: // made at each dictation
    case EditionTraits::LevelMeter::None:
        break;
    }
}

void KLViewController::listen(QObject* sender)
{
    if (m_noInternet) {
        alertWithMessage(QStringLiteral("NoInternetDetail"), QStringLiteral("Error"));
        return;
    }
    if (m_recognizer && m_recognizer->state() == KLRecognizer::Recording) {
        stopListening(nullptr);
        return;
    }
    if (m_recognizer)
        m_recognizer->setDelegate(this);
    const EditionTraits& edition = EditionTraits::current();
    if (edition.startsNewPairAtEachDictation) {
        prepareForNewNode(sender);
        if (KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr)
            node->setActiveComponent(Outlets::tag(sender) == kSourceListenButtonTag ? 1 : 2);
    }
    if (edition.levelMeter == EditionTraits::LevelMeter::WaveformOverListenButton) {
        // The meter of the previous dictation goes, with its views, its recorder and its display refresh.
        delete m_vuMeter.data();
        m_vuMeter = new KLVuMeter(KLVuMeter::Waveform, qobject_cast<QWidget*>(sender), 0, this);
    }
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (m_recognizer)
        m_recognizer->recognizeSpeechInLanguage(node ? node->l1() : nullptr);
    showNotificationWithMessage(QStringLiteral("Connecting"));
    setShown(m_btnCancelListening, true);
    setShown(m_btnStopListening, true);
    fadeListeningControls(false);
}

void KLViewController::stopListening(QObject*)
{
    if (m_recognizer)
        m_recognizer->stopRecognition();
    if (m_vuMeter)
        m_vuMeter->stop();
    if (EditionTraits::current().titlesListenButtonWhileRecording && m_btnListen)
        m_btnListen->setText(QStringLiteral("Speak"));
}

void KLViewController::cancelListening(QObject*)
{
    if (m_recognizer)
        m_recognizer->cancelRecognition();
    dismissNotification();
    if (m_vuMeter)
        m_vuMeter->stop();
}

void KLViewController::setRecordingImages(const QString& name, const QString& smallName, bool animated)
{
    const bool inBackground = EditionTraits::current().setsRecordingImagesAsBackground;
    setImage(name, m_btnListen, animated, inBackground);
    setImage(smallName, m_btnListenInAccessory, animated, inBackground);
}

// The controls that make way for the listening ones while a dictation runs: out at listen, back at its end.
void KLViewController::fadeListeningControls(bool in)
{
    const EditionTraits& edition = EditionTraits::current();
    auto fade = [this, in](QWidget* view) {
        if (in)
            showWithAnimation(view, kFadeSeconds);
        else
            hideWithAnimation(view, kFadeSeconds);
    };
    if (edition.fadesTranslateButtonsWhileListening) {
        fade(m_btnTranslate);
        fade(m_btnTranslateInAccessory);
    }
    if (edition.fadesTextSizeButtonsWhileListening)
        fade(m_viewTextSizeButtons);
}

void KLViewController::recognizerDidBeginRecording(KLRecognizer*)
{
    setRecordingImages(QStringLiteral("StopRecording"), QStringLiteral("StopRecordingSmall"));
    showNotificationWithMessage(QStringLiteral("Listening"));
    if (m_vuMeter)
        m_vuMeter->start();
    banUserInteractionWhenRecording();
    if (EditionTraits::current().titlesListenButtonWhileRecording && m_btnListen)
        m_btnListen->setText(QLatin1String(kRecordingTitle));
}

void KLViewController::recognizerDidFinishRecording(KLRecognizer*)
{
    setRecordingImages(QStringLiteral("StartRecording"), QStringLiteral("StartRecordingSmall"));
    showNotificationWithMessage(QStringLiteral("Processing"));
    if (m_vuMeter)
        m_vuMeter->stop();
    setShown(m_btnCancelListening, false);
    setShown(m_btnStopListening, false);
}

void KLViewController::recognizer(KLRecognizer*, const std::optional<QString>& results)
{
    dismissNotification();
    const EditionTraits& edition = EditionTraits::current();
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!results) {
        if (edition.dismissesStatusBarNoticeAfterDictation)
            NoticeBar::shared().dismiss();
        alertWithMessage(QStringLiteral("PleaseTryAgain"), QString());
        // The text-size buttons faded out for the dictation come back whatever its end.
        if (edition.fadesTextSizeButtonsWhileListening)
            showWithAnimation(m_viewTextSizeButtons, kFadeSeconds);
    } else {
        const QString& text = *results;
        // The source view the text goes into: the editing scene's while one is open over this scene, so that
        // its Done keeps the text with what the user typed there.
        KLViewController* scene = sceneTakingDictation();
        using Dictated = EditionTraits::DictatedText;
        switch (edition.dictatedText) {
        case Dictated::NewPairInEditingScene:
            if (m_vuMeter)
                m_vuMeter->stop();
            if (scene->sceneTag() == MainScene) {
                prepareForNewNode(nullptr);
                node = m_nodeManager ? m_nodeManager->node() : nullptr;
                if (node)
                    node->setText1(text);
                performSegueWithIdentifier(QStringLiteral("Second"), nullptr);
            } else {
                scene->insertString(text, scene->m_txtL1);
                if (node && scene->m_txtL1)
                    node->setText1(scene->m_txtL1->toPlainText());
            }
            if (edition.fadesTextSizeButtonsWhileListening)
                showWithAnimation(m_viewTextSizeButtons, kFadeSeconds);
            if (edition.blanksNoticeLabelAfterDictation)
                showNotificationWithMessage(QStringLiteral(" "));
            // The pair's text1 is the whole text of the source view that shows the dictation now, with what the
            // user typed there: that is what goes.
            if (edition.translatesRightAfterDictation)
                translate(nullptr);
            break;
        case Dictated::InsertedAndStored:
            scene->insertString(text, scene->m_txtL1);
            if (node && scene->m_txtL1)
                node->setText1(scene->m_txtL1->toPlainText());
            if (edition.dismissesStatusBarNoticeAfterDictation)
                NoticeBar::shared().dismiss();
            break;
        case Dictated::InsertedUntilTranslation:
            scene->insertString(text, scene->m_txtL1);
            qCInfo(lcUi) << "dictated text inserted into the source view,"
                         << (scene->m_txtL1 ? scene->m_txtL1->toPlainText().size() : 0) << "characters now";
            break;
        }
    }
    if (edition.fadesTranslateButtonsWhileListening) {
        showWithAnimation(m_btnTranslate, kFadeSeconds);
        showWithAnimation(m_btnTranslateInAccessory, kFadeSeconds);
    }
    endOfDictation();
}

void KLViewController::recognizer(KLRecognizer*, const SpeechError& error, const std::optional<QString>& suggestion)
{
    dismissNotification();
    const QString description = error.localizedDescription();
    const QPointer<QMessageBox> errorAlert =
        description != kQueryCancelled ? alertWithMessage(description, QStringLiteral("Error")) : nullptr;
    if (suggestion) {
        // One alert at a time: the suggestion comes once the error has been read.
        if (errorAlert)
            connect(errorAlert, &QDialog::finished, this,
                    [this, text = *suggestion] { alertWithMessage(text, QStringLiteral("Suggestion")); });
        else
            alertWithMessage(*suggestion, QStringLiteral("Suggestion"));
    }
    if (m_vuMeter)
        m_vuMeter->stop();
    const EditionTraits& edition = EditionTraits::current();
    if (edition.blanksNoticeLabelAfterDictation)
        showNotificationWithMessage(QString());
    if (edition.dismissesStatusBarNoticeAfterDictation)
        NoticeBar::shared().dismiss();
    fadeListeningControls(true);
    endOfDictation();
}

KLViewController* KLViewController::sceneTakingDictation()
{
    if (sceneTag() != MainScene)
        return this;
    auto* editing = qobject_cast<KLViewController*>(presentedViewController());
    return editing && editing->sceneTag() == EditingScene ? editing : this;
}

// A refresh while this scene's dictation runs (back from an editing scene opened meanwhile, or a translation
// that arrives during it) shows the dictation's controls as its course has them now.
void KLViewController::showDictationUnderWay()
{
    if (!m_recognizer || m_recognizer->reportsTo() != this || m_recognizer->state() == KLRecognizer::Idle)
        return;
    const EditionTraits& edition = EditionTraits::current();
    const KLRecognizer::State state = m_recognizer->state();
    const bool recording = state == KLRecognizer::Recording;
    // Stop and cancel stay until the recording has finished.
    setShown(m_btnCancelListening, recording || state == KLRecognizer::Requested);
    setShown(m_btnStopListening, recording || state == KLRecognizer::Requested);
    if (recording)
        setRecordingImages(QStringLiteral("StopRecording"), QStringLiteral("StopRecordingSmall"), false);
    else
        setRecordingImages(QStringLiteral("StartRecording"), QStringLiteral("StartRecordingSmall"), false);
    if (recording && edition.titlesListenButtonWhileRecording && m_btnListen)
        m_btnListen->setText(QLatin1String(kRecordingTitle));
    // What made way for the listening controls stays away until the result.
    if (edition.fadesTranslateButtonsWhileListening) {
        Animations::setAlpha(m_btnTranslate, 0.0);
        Animations::setAlpha(m_btnTranslateInAccessory, 0.0);
    }
    if (edition.fadesTextSizeButtonsWhileListening)
        Animations::setAlpha(m_viewTextSizeButtons, 0.0);
}

// An editing scene that closes while its own dictation runs hands it to the scene beneath, which shows it and
// takes its result.
void KLViewController::handDictationToPresentingScene()
{
    auto* beneath = qobject_cast<KLViewController*>(presentingViewController());
    if (beneath && m_recognizer && m_recognizer->reportsTo() == this && m_recognizer->state() != KLRecognizer::Idle)
        m_recognizer->setReportsTo(beneath);
}

// The dictation has ended: nothing is left to stop or cancel, and the editing scene's buttons work again.
void KLViewController::endOfDictation()
{
    setShown(m_btnCancelListening, false);
    setShown(m_btnStopListening, false);
    allowUserInteractionAfterRecording();
}

void KLViewController::banUserInteractionWhenRecording()
{
    if (!EditionTraits::current().locksEditingButtonsWhileRecording || sceneTag() != EditingScene)
        return;
    setEnabled(m_btnCancel, false);
    setEnabled(m_btnDone, false);
    setEnabled(m_btnClearInAccessory, false);
}

void KLViewController::allowUserInteractionAfterRecording()
{
    if (!EditionTraits::current().locksEditingButtonsWhileRecording || sceneTag() != EditingScene)
        return;
    setEnabled(m_btnCancel, true);
    setEnabled(m_btnDone, true);
    setEnabled(m_btnClearInAccessory, true);
}

float KLViewController::audioLevelForVuMeter() { return m_recognizer ? m_recognizer->audioLevel() : 0.0f; }
