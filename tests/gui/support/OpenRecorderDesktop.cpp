/*
 * Hands back, as plain strings and in the order they came, the URLs that a UrlRecorder caught;
 * reading removes them, so none is reported twice.
 */
#include "tests/gui/support/OpenRecorder.h"

#include "tests/gui/support/UrlRecorder.h"

namespace morvane::test {

struct OpenRecorder::Impl {
    UrlRecorder urls;
};

namespace {

// A file URL becomes its local path, while a link keeps its percent-encoding: a space in it stays
// %20.
QString AsGiven(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded());
}

} // namespace

OpenRecorder::OpenRecorder() : impl_(std::make_unique<Impl>()) {}

OpenRecorder::~OpenRecorder() = default;

QString OpenRecorder::Next() {
    return impl_->urls.urls.isEmpty() ? QString() : AsGiven(impl_->urls.urls.takeFirst());
}

QStringList OpenRecorder::Rest() {
    QStringList rest;
    for (const QUrl& url : impl_->urls.urls) {
        rest << AsGiven(url);
    }
    impl_->urls.urls.clear();
    return rest;
}

} // namespace morvane::test
