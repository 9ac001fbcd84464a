#include "gui/mainwindow/BackgroundFingerprints.h"

#include <QString>

namespace morvane {

namespace {

QString WaitLabel(ContentWait why) {
    switch (why) {
    case ContentWait::Compare:
        return QStringLiteral("De inhoud van de stamboom wordt vergeleken...");
    case ContentWait::Read:
        break;
    case ContentWait::Look:
        return QStringLiteral("De stambomen worden gelezen...");
    }
    return QStringLiteral("De inhoud van de stamboom wordt gelezen...");
}

class PendingInBackground : public PendingContent {
public:
    PendingInBackground(std::shared_ptr<ContentReader> reader, const std::string& path, QWidget* parent)
        : fingerprint_(std::move(reader), path), parent_(parent) {}

    bool IsReady() const override { return fingerprint_.isFinished(); }
    bool Wait(ContentWait why) override { return fingerprint_.Await(parent_, WaitLabel(why)); }
    std::optional<ContentReading> Result() const override { return fingerprint_.result(); }

private:
    PendingFingerprint fingerprint_;
    QWidget* parent_;
};

} // namespace

std::unique_ptr<PendingContent> BackgroundFingerprints::Start(const std::string& path) {
    return std::make_unique<PendingInBackground>(reader_, path, parent_);
}

} // namespace morvane
