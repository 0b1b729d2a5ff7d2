#pragma once
#include <QString>
#include <QVariantMap>

// One catalogue language, built once from an entry of Languages.plist and never changed.
// The catalogue owns every record; everyone else holds pointers to the same records.
class KLLanguage {
public:
    explicit KLLanguage(const QVariantMap& entry);
    KLLanguage(const KLLanguage&) = delete;
    KLLanguage& operator=(const KLLanguage&) = delete;

    const QString& code() const { return m_code; }
    const QString& asrCode() const { return m_asrCode; }
    const QString& ttsCode() const { return m_ttsCode; }
    const QString& name() const { return m_name; }
    const QString& coreName() const { return m_coreName; }
    const QString& nativeName() const { return m_nativeName; }
    bool hasTranslationCapability() const { return m_hasTranslationCapability; }

    // The key of the translation-code map, and what decides whether two languages are the same for translation.
    QString simpleName() const;
    // The platform language identifier used to match desktop languages and detection results ("en-GB", "fr").
    QString appleLocaleIdentifier() const;
    bool hasSpeechToTextCapability() const;
    bool hasTextToSpeechCapabality() const;

private:
    QString m_code;
    QString m_asrCode;
    QString m_ttsCode;
    QString m_name;
    QString m_coreName;
    QString m_nativeName;
    bool m_hasTranslationCapability = false;
    bool m_hasAsrKey = false;
    bool m_hasTtsKey = false;
};
