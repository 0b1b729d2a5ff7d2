#include "model/KLLanguage.h"

namespace {
QString stringValue(const QVariantMap& entry, const char* key)
{
    const QVariant v = entry.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The property-list Boolean reading of any value: a number is true unless zero; a text is true when, after
// blanks, a sign and leading zeros, it starts with Y, T or a digit 1-9 ("YES", "true", "1", "0.5" is false).
bool boolValue(const QVariantMap& entry, const char* key)
{
    const QVariant v = entry.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong() != 0;
    case QMetaType::Double:
        return v.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString s = v.toString();
        qsizetype i = 0;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
            ++i;
        while (i < s.size() && s.at(i) == QLatin1Char('0'))
            ++i;
        if (i == s.size())
            return false;
        const QChar c = s.at(i).toUpper();
        return c == QLatin1Char('Y') || c == QLatin1Char('T') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    default:
        return false;
    }
}
}

KLLanguage::KLLanguage(const QVariantMap& entry)
    : m_code(stringValue(entry, "code")),
      m_asrCode(stringValue(entry, "ASRCode")),
      m_ttsCode(stringValue(entry, "TTSCode")),
      m_name(stringValue(entry, "name")),
      m_coreName(stringValue(entry, "coreName")),
      m_nativeName(stringValue(entry, "nativeName")),
      m_hasTranslationCapability(boolValue(entry, "Translator")),
      m_hasAsrKey(entry.value(QStringLiteral("ASRCode")).typeId() == QMetaType::QString),
      m_hasTtsKey(entry.value(QStringLiteral("TTSCode")).typeId() == QMetaType::QString)
{}

QString KLLanguage::simpleName() const
{
    if (m_coreName == QLatin1String("Cantonese") || m_coreName == QLatin1String("Chinese (traditional)"))
        return QStringLiteral("CHINESE_TRADITIONAL");
    if (m_coreName == QLatin1String("Chinese"))
        return QStringLiteral("CHINESE_SIMPLIFIED");
    if (m_coreName == QLatin1String("Haitian Creole"))
        return QStringLiteral("HAITIAN_CREOLE");
    // Upper case without regard to the user's locale: QString::toUpper is locale-independent.
    return m_coreName.toUpper();
}

QString KLLanguage::appleLocaleIdentifier() const
{
    if (m_code == QLatin1String("cn_MA"))
        return QStringLiteral("zh-Hans");
    if (m_code == QLatin1String("zh_TW"))
        return QStringLiteral("zh-Hant");
    if (m_code == QLatin1String("en_AU") || m_code == QLatin1String("en_GB") || m_code == QLatin1String("pt_PT")
        || m_code == QLatin1String("es_MX"))
        return QString(m_code).replace(QLatin1Char('_'), QLatin1Char('-'));
    if (m_code == QLatin1String("no_NO"))
        return QStringLiteral("nb");
    return m_code.section(QLatin1Char('_'), 0, 0);
}

// An entry without the key has no code for the service: it cannot be dictated or spoken.
bool KLLanguage::hasSpeechToTextCapability() const { return m_hasAsrKey && !m_asrCode.isEmpty(); }

bool KLLanguage::hasTextToSpeechCapabality() const { return m_hasTtsKey && !m_ttsCode.isEmpty(); }
