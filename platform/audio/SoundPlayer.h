#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Plays one short sound file of the bundle (a button press) through Qt Multimedia.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    // The player of a bundle sound, or null when the bundle has no such file.
    static std::unique_ptr<SoundPlayer> withBundleSound(const QString& name, const QString& type);
    ~SoundPlayer() override;

    QString filePath() const { return m_path; }
    void play();
    bool hasStarted() const { return m_started; }

private:
    explicit SoundPlayer(const QString& path);
    QString m_path;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    bool m_started = false;
};
