#pragma once

// Takes the place of the system's opener for some schemes while it lives: every URL the program
// hands over is recorded, nothing is opened.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace morvane::test {

class UrlRecorder : public QObject {
    Q_OBJECT

public:
    explicit UrlRecorder(QStringList schemes = {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                                                QStringLiteral("mailto")})
        : schemes_(std::move(schemes)) {
        for (const QString& scheme : schemes_) {
            QDesktopServices::setUrlHandler(scheme, this, "record");
        }
    }
    ~UrlRecorder() override {
        for (const QString& scheme : schemes_) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    QList<QUrl> urls;

    // Each address as it would go to the system, percent-encoding kept.
    QStringList Encoded() const {
        QStringList encoded;
        for (const QUrl& url : urls) {
            encoded << QString::fromUtf8(url.toEncoded());
        }
        return encoded;
    }

public slots:
    void record(const QUrl& url) { urls.append(url); }

private:
    QStringList schemes_;
};

} // namespace morvane::test
