/*
 * Works out how Aldfaer.exe is run from a folder, runs it as a child process and follows that
 * process until it ends. A folder first becomes a command or a Dutch reason for refusal; Start
 * turns the command into a QProcess. The pointer to that process is the launcher's whole running
 * state: it is set once the program has started and cleared when it finishes, so one launcher
 * follows at most one Aldfaer at a time.
 */
#include "gui/mainwindow/AldfaerLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include "core/platform/posix/WinePrefix.h"
#endif

namespace morvane {

namespace {

// In milliseconds: Start blocks its caller for up to ten seconds while the system starts the
// program.
constexpr int kStartTimeoutMs = 10000;

QString FolderText(const std::string& folder) {
#ifdef Q_OS_WIN
    // fromStdString reads the bytes as UTF-8.
    return QString::fromStdString(folder);
#else
    // Paths are bytes here; the process is given them as the system's own names.
    return QFile::decodeName(QByteArray::fromStdString(folder));
#endif
}

} // namespace

QString FindWine() {
    for (const QString& name : {QStringLiteral("wine"), QStringLiteral("wine64")}) {
        if (QString found = QStandardPaths::findExecutable(name); !found.isEmpty()) {
            return found;
        }
    }
    // Debian's wine64 package alone puts no loader on PATH.
    const QFileInfo debian(QStringLiteral("/usr/lib/wine/wine64"));
    return debian.isFile() && debian.isExecutable() ? debian.filePath() : QString();
}

// The checks go from folder to program to Wine, and the first that fails gives the reason. A
// result holds either a command or a reason, so callers need only test `command`.
AldfaerStart AldfaerCommandFor(const std::string& folder, const QString& wine) {
    if (folder.empty()) {
        return {std::nullopt, QStringLiteral("Er is geen Aldfaer folder gekozen.")};
    }
    const QString folderText = FolderText(folder);
    const QString exe = QDir::toNativeSeparators(QDir(folderText).filePath(QStringLiteral("Aldfaer.exe")));
    // A directory of that name is refused too. Where file names are case-sensitive, the name must
    // match to the letter.
    if (!QFileInfo(exe).isFile()) {
        return {std::nullopt, QStringLiteral("Aldfaer.exe staat niet in de Aldfaer folder.")};
    }
    AldfaerCommand command;
    command.workingFolder = folderText;
#ifdef Q_OS_WIN
    (void)wine;
    command.program = exe;
#else
    if (wine.isEmpty()) {
        return {std::nullopt, QStringLiteral("Wine is niet gevonden: zonder Wine kan Aldfaer hier niet starten.")};
    }
    const std::string prefix = platform::WinePrefixHolding(folder);
    if (prefix.empty()) {
        return {std::nullopt,
                QStringLiteral("De Aldfaer folder ligt niet in een Wine-omgeving (een folder met drive_c).")};
    }
    command.program = wine;
    // Wine takes the path as this system names it and finds the drive it lies on itself.
    command.arguments << exe;
    // Without WINEPREFIX Wine would use its default prefix, which need not be the one this folder
    // lies in.
    command.environment.emplace_back(QStringLiteral("WINEPREFIX"),
                                     QFile::decodeName(QByteArray::fromStdString(prefix)));
#endif
    return {std::move(command), {}};
}

// Wine is looked for again at each command, so one installed while Morvane runs is found without a
// restart.
AldfaerLauncher::AldfaerLauncher(QObject* parent)
    : QObject(parent), makeCommand_([](const std::string& folder) { return AldfaerCommandFor(folder, FindWine()); }) {}

AldfaerLauncher::~AldfaerLauncher() {
    if (process_ != nullptr) {
        // QProcess ends its program when it goes: Aldfaer outlives Morvane instead, so the process
        // object is left behind on purpose.
        process_->disconnect(this);
        // ~QObject deletes the children still attached, so the process must have no parent before
        // this destructor ends.
        process_->setParent(nullptr);
        process_ = nullptr;
    }
}

bool AldfaerLauncher::Start(const std::string& folder, QString& error) {
    if (process_ != nullptr) {
        error = QStringLiteral("Aldfaer is al gestart.");
        return false;
    }
    const AldfaerStart start = CommandFor(folder);
    if (!start.command) {
        error = QStringLiteral("Aldfaer kan niet gestart worden: ") + start.whyNot;
        return false;
    }
    const AldfaerCommand& command = *start.command;
    auto* process = new QProcess(this);
    process->setWorkingDirectory(command.workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // insert replaces a variable of the same name, so a WINEPREFIX that Morvane itself was started
    // with gives way to the folder's own.
    for (const auto& [name, value] : command.environment) {
        environment.insert(name, value);
    }
    process->setProcessEnvironment(environment);
    // Wine says a lot on its way; nothing of it is kept in memory.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(command.program, command.arguments);
    if (!process->waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("Aldfaer kon niet gestart worden (") + QDir::toNativeSeparators(command.program) +
                QStringLiteral("): ") + process->errorString();
        delete process;
        return false;
    }
    // Kept only after a successful start: a failed one leaves running() false, and the user can
    // try again.
    process_ = process;
    connect(process, &QProcess::finished, this, [this, process] {
        if (process_ == process) {
            // Cleared before ended() goes out, so a slot on that signal sees running() as false
            // and may call Start again. The process object is still sending its own signal here,
            // hence deleteLater instead of delete.
            process_ = nullptr;
            process->deleteLater();
            emit ended();
        }
    });
    return true;
}

} // namespace morvane
