#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

// Process-wide translation service. Its canPerformTranslation flag follows the current pair through observation.
class KLTranslator : public QObject {
    Q_OBJECT
public:
    static KLTranslator* sharedInstance();
    static void resetForTesting();

    bool canPerformTranslation() const { return m_canPerformTranslation; }
    void setCanPerformTranslation(bool value) { m_canPerformTranslation = value; }

    // Observation of the current pair's text1, text2, codeL1 and codeL2 (registered by the node manager).
    // Values as the pair's observation gives them: an absent text is an invalid QVariant.
    void observeValueForKeyPath(const QString& keyPath, const QVariant& oldValue, const QVariant& newValue);

private:
    KLTranslator();
    bool m_canPerformTranslation = true;
};
