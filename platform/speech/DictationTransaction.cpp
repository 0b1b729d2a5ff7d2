/*
 * Runs one dictation as a phase machine: Starting until the input starts, Recording while samples
 * arrive, Processing while the recognition request is out, then Ended. The constructor only
 * schedules begin. Begin wires the audio input and plays the start earcon, whose end starts
 * recording. Samples are buffered up to one minute and scanned in 50 ms blocks; endRecording then
 * encodes them as Speex and posts JSON. Every outcome goes through succeed or fail, which queue
 * the listener report and then the object's own deletion.
 */
#include "platform/speech/DictationTransaction.h"

#include "platform/Log.h"
#include "platform/ReplyLimits.h"
#include "platform/ServiceAddress.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/PcmPlayer.h"
#include "platform/speech/DictationInput.h"
#include "platform/speech/Earcon.h"
#include "platform/speech/InputLevel.h"
#include "platform/speech/RecognitionReply.h"
#include "platform/speech/SpeechServiceSettings.h"
#include "platform/speech/SpeechTransactionListener.h"
#include "platform/speech/SpeexEncoder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {
// 800 samples of 2 bytes each: 800 / 16000 = 0.05 s.
constexpr qsizetype kLevelBlockBytes = 800 * 2; // 50 ms at 16 kHz
// The recognition interface takes at most one minute of audio in one request; recording stops there.
constexpr qsizetype kMaxRecordingBytes = 60 * 16000 * 2;
// No transcript of a minute of speech comes near this.
constexpr qint64 kMaxReplyBytes = 1024 * 1024;
}

// A listener that is a QObject becomes the parent, so the transaction dies with it. Begin runs on
// a later event-loop turn, never inside the constructor.
DictationTransaction::DictationTransaction(std::shared_ptr<SpeechSession> session, SpeechSession::EndOfSpeech mode,
                                           QString language, SpeechTransactionListener* listener)
    : QObject(dynamic_cast<QObject*>(listener)),
      m_session(std::move(session)),
      m_mode(mode),
      m_language(std::move(language)),
      m_listener(listener)
{
    QTimer::singleShot(0, this, &DictationTransaction::begin);
}

DictationTransaction::~DictationTransaction()
{
    // Releases work still in flight: the input is stopped and any pending reply aborted.
    if (m_input)
        m_input->stop();
    if (m_startEarconPlayer)
        m_startEarconPlayer->deleteLater();
    if (m_reply)
        m_reply->abort();
}

void DictationTransaction::report(std::function<void(SpeechTransactionListener*)> call)
{
    QTimer::singleShot(0, this, [this, call = std::move(call)] { call(m_listener); });
}

void DictationTransaction::begin()
{
    // Does nothing when a cancel came before this queued call ran.
    if (m_phase != Phase::Starting)
        return;
    // Nothing is recorded that could not be sent.
    if (m_session->serviceUrl().isEmpty()) {
        fail(SpeechError::Code::ServiceAddressRefused);
        return;
    }
    m_input = DictationInput::create(this);
    // No input, or one that reports itself unavailable, ends the transaction before any earcon
    // plays.
    if (!m_input || !m_input->isAvailable()) {
        fail(SpeechError::Code::AudioPipeline);
        return;
    }
    connect(m_input, &AudioInput::samplesReady, this, &DictationTransaction::takeSamples);
    connect(m_input, &AudioInput::ended, this, &DictationTransaction::endRecording);
    // A failure during recording is reported as finished recording first, then as a failure;
    // failures in any other phase are ignored.
    connect(m_input, &AudioInput::failed, this, [this] {
        if (m_phase != Phase::Recording)
            return;
        m_input->stop();
        m_phase = Phase::Ended;
        m_level = 0.0f;
        report([this](SpeechTransactionListener* l) { l->transactionDidFinishRecording(this); });
        fail(SpeechError::Code::RecorderFailed);
    });
    // Recording begins once the start earcon has played, so the microphone does not hear it.
    if (m_session->startEarcon())
        m_startEarconPlayer = m_session->startEarcon()->play();
    // With no earcon, or one with nothing loaded (play returns null), recording starts at once.
    if (m_startEarconPlayer)
        connect(m_startEarconPlayer, &PcmPlayer::finished, this, &DictationTransaction::startRecording);
    else
        startRecording();
}

void DictationTransaction::startRecording()
{
    if (m_phase != Phase::Starting)
        return;
    if (!m_input->start()) {
        fail(SpeechError::Code::RecordingStart);
        return;
    }
    m_phase = Phase::Recording;
    m_recordingBegan = true;
    report([this](SpeechTransactionListener* l) { l->transactionDidBeginRecording(this); });
    // A stopRecording call that arrived during the earcon is honoured now, so recording begins and
    // ends at once.
    if (m_stopRequested)
        endRecording();
}

void DictationTransaction::takeSamples(const QByteArray& pcm)
{
    if (m_phase != Phase::Recording)
        return;
    // Example: with 1919000 of the 1920000 allowed bytes held, a 3200-byte chunk is cut to 1000
    // bytes and recording then ends.
    const bool full = m_recorded.size() + pcm.size() >= kMaxRecordingBytes;
    m_recorded += full ? pcm.left(kMaxRecordingBytes - m_recorded.size()) : pcm;
    // The level and the end-of-speech detector work on whole 50 ms blocks.
    while (m_recorded.size() - m_levelBlockStart >= kLevelBlockBytes) {
        const auto* block = reinterpret_cast<const qint16*>(m_recorded.constData() + m_levelBlockStart);
        m_level = inputLevel(block, kLevelBlockBytes / 2);
        m_levelBlockStart += kLevelBlockBytes;
        // Only the long mode lets the detector end recording; other modes still compute the level
        // for audioLevel.
        if (m_mode == SpeechSession::EndOfSpeech::Long && m_endOfSpeech.addBlock(m_level)) {
            endRecording();
            return;
        }
    }
    if (full)
        endRecording(); // as if the user had pressed stop
}

void DictationTransaction::endRecording()
{
    // Runs once: later calls from the input's ended signal, stopRecording or the detector find the
    // phase already changed.
    if (m_phase != Phase::Recording)
        return;
    m_input->stop();
    m_phase = Phase::Processing;
    m_level = 0.0f;
    report([this](SpeechTransactionListener* l) { l->transactionDidFinishRecording(this); });
    if (m_session->endEarcon())
        m_session->endEarcon()->play();
    send();
}

void DictationTransaction::stopRecording()
{
    // During Starting the stop is only noted, since there is no recording yet to end.
    if (m_phase == Phase::Recording)
        endRecording();
    else if (m_phase == Phase::Starting)
        m_stopRequested = true;
}

void DictationTransaction::cancel()
{
    if (m_phase == Phase::Ended)
        return;
    const bool wasRecording = m_phase == Phase::Recording;
    m_phase = Phase::Ended;
    m_level = 0.0f;
    if (m_input)
        m_input->stop();
    if (m_startEarconPlayer) {
        m_startEarconPlayer->stop();
        m_startEarconPlayer->deleteLater();
    }
    if (m_reply) {
        // Disconnected before aborting, so the abort's finished signal does not reach handleReply.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (wasRecording)
        report([this](SpeechTransactionListener* l) { l->transactionDidFinishRecording(this); });
    if (m_session->cancelEarcon())
        m_session->cancelEarcon()->play();
    fail(SpeechError::Code::Cancelled);
}

void DictationTransaction::send()
{
    // heardNothing is true only when the detector ended recording for lack of speech, which
    // happens only in the long mode. Both cases succeed with no text instead of failing.
    if (m_recorded.isEmpty() || m_endOfSpeech.heardNothing()) {
        // Nothing was heard: there is nothing to recognise.
        succeed(std::nullopt);
        return;
    }
    QJsonObject config{{QStringLiteral("encoding"), QStringLiteral("SPEEX_WITH_HEADER_BYTE")},
                       {QStringLiteral("sampleRateHertz"), 16000},
                       {QStringLiteral("languageCode"), m_language}};
    // The whole buffer is encoded at once, and the Speex bytes travel base64-encoded inside the
    // JSON body.
    const QByteArray speex = SpeexEncoder::encodeAll(m_recorded);
    QJsonObject audio{{QStringLiteral("content"), QString::fromLatin1(speex.toBase64())}};
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("audio"), audio}})
            .toJson(QJsonDocument::Compact);

    const QUrl base = m_session->serviceUrl();
    // Read again at send time; an empty address here fails the same way as in begin.
    if (base.isEmpty()) {
        fail(SpeechError::Code::ServiceAddressRefused);
        return;
    }
    QNetworkRequest request(ServiceAddress::joined(base, QStringLiteral("v1/speech:recognize")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Goog-Api-Key", m_session->credential());
    ReplyLimits::askForIdentityEncoding(request);
    request.setTransferTimeout(m_session->transferTimeoutMs());
    // The key rides in a header: it goes to the session's host and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_session->network()->post(request, body);
    // Caps the answer at 1 MiB and applies the service deadline; handleReply reads the body and
    // any breach back from it.
    new ReplyLimits(m_reply, kMaxReplyBytes, SpeechServiceSettings::deadlineMs());
    connect(m_reply, &QNetworkReply::finished, this, &DictationTransaction::handleReply);
}

void DictationTransaction::handleReply()
{
    QNetworkReply* reply = m_reply;
    // Ignores a finished signal after cancel, or a second delivery, since m_reply is cleared on
    // the first.
    if (!reply || m_phase != Phase::Processing)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    ReplyLimits* limits = ReplyLimits::of(reply);
    const QByteArray body = limits->body();
    if (limits->breach() == ReplyLimits::Breach::TooLarge) {
        qCWarning(lcPlatform) << "recognition reply refused: larger than" << kMaxReplyBytes << "bytes";
        fail(SpeechError::Code::ReplyTooLarge);
        return;
    }
    // An overrun deadline is only logged; the outcome then rests on the reply's error and status.
    if (limits->breach() == ReplyLimits::Breach::DeadlineExceeded)
        qCWarning(lcPlatform) << "recognition request ran past its deadline";
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCWarning(lcPlatform) << "recognition request failed:" << reply->error() << "HTTP status" << status;
        fail(SpeechError::Code::CloudTransaction);
        return;
    }
    const RecognitionReply parsed = RecognitionReply::parse(body);
    switch (parsed.kind) {
    case RecognitionReply::Kind::Transcript:
    case RecognitionReply::Kind::NoResult:
        // A reply with no result counts as success, not failure.
        succeed(parsed.transcript);
        return;
    case RecognitionReply::Kind::ServiceError:
    case RecognitionReply::Kind::Malformed:
        qCWarning(lcPlatform) << "recognition reply unusable:"
                              << (parsed.kind == RecognitionReply::Kind::ServiceError ? "error object" : "malformed");
        fail(SpeechError::Code::CloudTransaction);
        return;
    }
}

void DictationTransaction::succeed(const std::optional<QString>& text)
{
    // Ended first, so any late signal from the input, the reply or the earcon is ignored.
    m_phase = Phase::Ended;
    report([this, text](SpeechTransactionListener* l) { l->transactionDidFinishWithResult(this, text); });
    finishUp();
}

void DictationTransaction::fail(SpeechError::Code code)
{
    m_phase = Phase::Ended;
    if (m_input)
        m_input->stop();
    report(
        [this, code](SpeechTransactionListener* l) { l->transactionDidFail(this, SpeechError(code), std::nullopt); });
    finishUp();
}

// Two steps: a queued call only then asks for deferred deletion, so the object outlives the report
// queued just before it.
void DictationTransaction::finishUp()
{
    // After the last report has gone out.
    QTimer::singleShot(0, this, [this] { deleteLater(); });
}
