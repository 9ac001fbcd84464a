#pragma once

// Catches what the windows hand to QDesktopServices for the web and mail schemes, so no browser or
// mail program starts during the tests.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlRecorder() override {
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    // Each address as it would go to the system, percent-encoding kept.
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << QString::fromUtf8(url.toEncoded()); }

private:
    static constexpr const char* kSchemes[] = {"https", "http", "mailto"};
};
