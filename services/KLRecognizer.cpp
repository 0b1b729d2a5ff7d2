/*
 * Drives one cloud dictation at a time and tracks the state the listen button follows.
 * initWithSpeechProvider opens the session and sets its earcons. recognizeSpeechInLanguage starts
 * a transaction on that session and remembers the delegate of that moment in m_reportsTo. The
 * transaction's listener callbacks then move the state from Requested through Recording and
 * Processing back to Idle, and pass each step to that remembered delegate. Callbacks from a
 * transaction that is no longer m_nuanceRecognizer are dropped. A request that cannot start is
 * reported as a start error on a later event-loop turn.
 */
#include "services/KLRecognizer.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLLanguage.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/SharedInstance.h"
#include "platform/audio/WavFile.h"
#include "platform/speech/DictationTransaction.h"
#include "platform/speech/Earcon.h"
#include "platform/speech/SpeechServiceSettings.h"
#include "platform/speech/SpeechSession.h"

#include <QTimer>
#include <QUrl>

namespace {
// Builds an earcon from a bundled WAV in the speech format; a missing file is only logged, and the
// earcon is still made from the empty path.
std::shared_ptr<Earcon> makeEarcon(const QString& name)
{
    const QString path = Bundle::main().pathForResource(name, QStringLiteral("wav"), QStringLiteral("sounds"));
    if (path.isEmpty())
        qCWarning(lcServices) << "earcon" << name << "is missing from the bundle; it stays silent";
    return Earcon::make(path, WavFile::speechFormat());
}
}

KLRecognizer* KLRecognizer::sharedInstance()
{
    // The instance is created lazily on the first call; resetForTesting drops it so the next call
    // builds a new one.
    return SharedInstance<KLRecognizer>::get([] { return new KLRecognizer(); });
}

void KLRecognizer::resetForTesting() { SharedInstance<KLRecognizer>::reset(); }

QString KLRecognizer::serviceAddress(const QString& applicationId)
{
    // The application id goes in the user part, before the "@" and the host, on the fixed TLS
    // port.
    QUrl address;
    address.setScheme(SpeechServiceSettings::tlsScheme());
    address.setUserName(applicationId);
    address.setHost(SpeechServiceSettings::host());
    address.setPort(443);
    return address.toString();
}

KLRecognizer* KLRecognizer::initWithSpeechProvider(int provider)
{
    m_provider = provider;
    // Any provider but 0 only records the provider: no session, no earcons, and the state is left
    // as it was.
    if (provider != 0)
        return this;
    m_configurator = KLConfigurator::sharedInstance();
    const QString appKey = m_configurator->valueForKey(QStringLiteral("SpeechAppKey"));
    // With an empty app key no session is opened and any earlier session in m_session is kept.
    if (!appKey.isEmpty()) {
        const QString address = serviceAddress(m_configurator->valueForKey(QStringLiteral("SpeechKitID")));
        m_session = SpeechSession::open(QUrl(address), appKey);
        if (!m_session)
            qCWarning(lcServices) << "the speech service refused the session address or key";
    }
    // Idle is forced only when no transaction is current, so a dictation already under way keeps
    // its state.
    if (!m_nuanceRecognizer)
        m_state = Idle;
    initializeASRSoundEffects();
    return this;
}

void KLRecognizer::initializeASRSoundEffects()
{
    const bool soundEffects = Settings::get(Settings::soundEffects);
    std::shared_ptr<Earcon> start, end, cancel;
    // Silent "blank" earcons are used only when sound effects are off and the edition does not
    // play earcons anyway.
    if (!soundEffects && !EditionTraits::current().playsEarconsWithSoundEffectsOff) {
        start = makeEarcon(QStringLiteral("blank"));
        end = makeEarcon(QStringLiteral("blank"));
        cancel = makeEarcon(QStringLiteral("blank"));
    } else {
        start = makeEarcon(QStringLiteral("earcon_listening"));
        end = makeEarcon(QStringLiteral("earcon_done_listening"));
        cancel = makeEarcon(QStringLiteral("earcon_cancel"));
    }
    // Without a session the earcons just built are dropped.
    if (!m_session)
        return;
    m_session->setStartEarcon(start);
    m_session->setEndEarcon(end);
    m_session->setCancelEarcon(cancel);
}

void KLRecognizer::recognizeSpeechInLanguage(const KLLanguage* language)
{
    // A second call while recording acts as "stop": it ends the recording and starts nothing new.
    if (m_state == Recording) {
        if (m_nuanceRecognizer)
            m_nuanceRecognizer->stopRecording();
        return;
    }
    // Calls while Requested or Processing are ignored, so at most one transaction runs.
    if (m_state != Idle)
        return;
    const int mode = Settings::get(Settings::detectEndOfSpeech) != 0 ? 3 : 1;
    m_state = Requested;
    m_reportsTo = m_delegate;
    // Each request gets its own number, so failToStart can tell whether a newer request has
    // replaced it.
    const quint64 request = ++m_requests;
    const QString code = language ? language->asrCode() : QString();
    m_nuanceRecognizer =
        m_session ? m_session->startTransaction(QStringLiteral("dictation"), mode, code, this) : nullptr;
    if (!m_nuanceRecognizer) {
        // Without a session or a transaction no report would ever come: say so, after this call returns.
        QTimer::singleShot(0, this, [this, request] { failToStart(request); });
    }
}

void KLRecognizer::failToStart(quint64 request)
{
    // It reports only if this is still the latest request, still Requested, and no transaction
    // exists.
    if (request != m_requests || m_state != Requested || m_nuanceRecognizer)
        return; // cancelled or overtaken meanwhile
    m_state = Idle;
    if (KLRecognizerDelegate* d = m_reportsTo.get())
        d->recognizer(this, SpeechError(SpeechError::Code::RecognitionStart), std::nullopt);
}

void KLRecognizer::stopRecognition()
{
    if (m_nuanceRecognizer)
        m_nuanceRecognizer->stopRecording();
}

void KLRecognizer::cancelRecognition()
{
    if (m_nuanceRecognizer)
        m_nuanceRecognizer->cancel();
    // Idle is set even without a transaction, so a new request can start at once.
    m_state = Idle;
}

float KLRecognizer::audioLevel() const { return m_nuanceRecognizer ? m_nuanceRecognizer->audioLevel() : 0.0f; }

// A destroyed transaction reads as null through the QPointer and is never current.
bool KLRecognizer::isCurrent(DictationTransaction* transaction) const
{
    // Reports of a transaction that is no longer the current one would end or disturb a newer dictation.
    return transaction && transaction == m_nuanceRecognizer;
}

void KLRecognizer::transactionDidBeginRecording(DictationTransaction* transaction)
{
    if (!isCurrent(transaction))
        return;
    m_state = Recording;
    if (KLRecognizerDelegate* d = m_reportsTo.get())
        d->recognizerDidBeginRecording(this);
}

void KLRecognizer::transactionDidFinishRecording(DictationTransaction* transaction)
{
    if (!isCurrent(transaction))
        return;
    m_state = Processing;
    if (KLRecognizerDelegate* d = m_reportsTo.get())
        d->recognizerDidFinishRecording(this);
}

void KLRecognizer::transactionDidFinishWithResult(DictationTransaction* transaction, const std::optional<QString>& text)
{
    if (!isCurrent(transaction))
        return;
    m_state = Idle;
    // Clearing the transaction makes any later report from it fail isCurrent.
    m_nuanceRecognizer = nullptr;
    if (KLRecognizerDelegate* d = m_reportsTo.get())
        d->recognizer(this, text);
}

void KLRecognizer::transactionDidFail(DictationTransaction* transaction, const SpeechError& error,
                                      const std::optional<QString>& suggestion)
{
    if (!isCurrent(transaction))
        return;
    m_state = Idle;
    m_nuanceRecognizer = nullptr;
    if (KLRecognizerDelegate* d = m_reportsTo.get())
        d->recognizer(this, error, suggestion);
}
