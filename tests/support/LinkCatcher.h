#pragma once
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Catches the links the app hands to the desktop (through QDesktopServices::setUrlHandler), in place of the
// desktop's programs.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher() = default;
    // Catches the given schemes for as long as it lives.
    explicit LinkCatcher(const QStringList& schemes);
    ~LinkCatcher() override;
    QList<QUrl> links;
public slots:
    void openUrl(const QUrl& url);

private:
    QStringList m_schemes;
};
