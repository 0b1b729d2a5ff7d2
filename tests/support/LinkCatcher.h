#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

// Catches the links the app hands to the desktop (through QDesktopServices::setUrlHandler), in place of the
// desktop's programs.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> links;
public slots:
    void openUrl(const QUrl& url);
};
