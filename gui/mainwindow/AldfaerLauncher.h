#pragma once

// Starts Aldfaer.exe from the Aldfaer folder (elsewhere than on Windows through Wine, in the prefix
// that holds the folder) and says when it has ended. The program is started with its arguments as a
// list: never through a shell, never as a command line put together here.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QProcess;

namespace morvane {

struct AldfaerCommand {
    QString program;
    QStringList arguments;
    QString workingFolder;
    // Set on top of Morvane's own environment.
    std::vector<std::pair<QString, QString>> environment;
};

// How Aldfaer is started from a folder, or why it cannot be (a Dutch sentence for the menu's tooltip).
struct AldfaerStart {
    std::optional<AldfaerCommand> command;
    QString whyNot;
};

// Wine's loader: `wine`, else `wine64` on PATH, else where Debian's wine64 package puts it. Empty
// when there is none.
QString FindWine();

// Aldfaer.exe in `folder`, run by `wine` where that is needed (an empty `wine`: none found).
AldfaerStart AldfaerCommandFor(const std::string& folder, const QString& wine);

class AldfaerLauncher : public QObject {
    Q_OBJECT
public:
    using CommandMaker = std::function<AldfaerStart(const std::string& folder)>;

    explicit AldfaerLauncher(QObject* parent = nullptr);
    // An Aldfaer still running is left running.
    ~AldfaerLauncher() override;

    // What is run for a folder from now on (tests put a stand-in program here).
    void setCommandMaker(CommandMaker maker) { makeCommand_ = std::move(maker); }
    AldfaerStart CommandFor(const std::string& folder) const { return makeCommand_(folder); }

    // Starts Aldfaer for `folder`. False, with the reason in Dutch in `error`, when it did not start.
    bool Start(const std::string& folder, QString& error);
    bool running() const { return process_ != nullptr; }

signals:
    // The Aldfaer started here has ended, however.
    void ended();

private:
    CommandMaker makeCommand_;
    QProcess* process_ = nullptr;
};

} // namespace morvane
