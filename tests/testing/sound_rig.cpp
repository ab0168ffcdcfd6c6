#include "sound_rig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Waits for a server's socket to appear, or for the server to die.
bool waitForSocket(const QString& socket, QProcess& server) {
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (QFile::exists(socket))
            return true;
        if (server.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

void stopProcess(std::unique_ptr<QProcess>& process) {
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(2000);
    }
    process.reset();
}

// A server of the rig, its output in a log file of the rig's folder (a pipe nobody reads
// could fill up and stall it), ended with the test even when the test crashes.
std::unique_ptr<QProcess> serverProcess(const QProcessEnvironment& environment,
                                        const QString& logFile) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(logFile);
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return process;
}

QString failureOf(const QString& what, const QString& logFile) {
    QFile log(logFile);
    QString tail;
    if (log.open(QIODevice::ReadOnly))
        tail = QString::fromLocal8Bit(log.readAll().right(800));
    return QStringLiteral("%1 did not start: %2").arg(what, tail);
}

} // namespace

Result<std::shared_ptr<SoundRig>> SoundRig::start() {
    using Started = Result<std::shared_ptr<SoundRig>>;
    for (const char* program : {"pulseaudio", "pactl", "speech-dispatcher"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return Started::fail(QStringLiteral("%1 is not installed").arg(program));
    }
    std::shared_ptr<SoundRig> rig(new SoundRig);
    if (!rig->m_folder.isValid())
        return Started::fail(QStringLiteral("no temporary folder"));
    // PulseAudio insists on a runtime folder that only its user can enter.
    QFile::setPermissions(rig->m_folder.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (const auto pulse = rig->startPulseAudio(); !pulse)
        return Started::fail(pulse.error());
    rig->m_savedSpeechdAddress = qgetenv("SPEECHD_ADDRESS");
    rig->m_savedPulseServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + rig->path(QStringLiteral("pulse/native"))).toUtf8());
    qputenv("SPEECHD_ADDRESS",
            ("unix_socket:" + rig->path(QStringLiteral("speechd.sock"))).toUtf8());
    if (const auto speechd = rig->startSpeechDispatcher(); !speechd)
        return Started::fail(speechd.error());
    return Started::ok(rig);
}

QProcessEnvironment SoundRig::serverEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home of their own keeps the servers away from any user's configuration.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + path(QStringLiteral("pulse/native")));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return environment;
}

Result<void> SoundRig::startPulseAudio() {
    const QString log = path(QStringLiteral("pulseaudio.log"));
    m_pulse = serverProcess(serverEnvironment(), log);
    m_pulse->start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                    QStringLiteral("--load=module-null-sink sink_name=nul"),
                    QStringLiteral("--load=module-always-sink")});
    if (!waitForSocket(path(QStringLiteral("pulse/native")), *m_pulse))
        return Result<void>::fail(failureOf(QStringLiteral("PulseAudio"), log));
    QProcess pactl;
    pactl.setProcessEnvironment(serverEnvironment());
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("set-default-sink"), QStringLiteral("nul")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return Result<void>::fail(QStringLiteral("pactl could not choose the null sink"));
    return Result<void>::ok();
}

Result<void> SoundRig::startSpeechDispatcher() {
    const QString socket = path(QStringLiteral("speechd.sock"));
    QFile::remove(socket);
    QDir(m_folder.path()).mkpath(QStringLiteral("log"));
    const QString log = path(QStringLiteral("log/console.log"));
    m_speechd = serverProcess(serverEnvironment(), log);
    m_speechd->start(QStringLiteral("speech-dispatcher"),
                     {QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                      QStringLiteral("0"), QStringLiteral("--communication-method"),
                      QStringLiteral("unix_socket"), QStringLiteral("--socket-path"), socket,
                      QStringLiteral("--log-dir"), path(QStringLiteral("log"))});
    if (!waitForSocket(socket, *m_speechd))
        return Result<void>::fail(failureOf(QStringLiteral("speech-dispatcher"), log));
    return Result<void>::ok();
}

Result<void> SoundRig::stopSpeechDispatcher() {
    stopProcess(m_speechd);
    return Result<void>::ok();
}

Result<std::shared_ptr<SoundCapture>> SoundRig::capture() const {
    QString error;
    std::shared_ptr<SoundCapture> capture =
        SoundCapture::start(QStringLiteral("nul.monitor"), &error);
    if (!capture)
        return Result<std::shared_ptr<SoundCapture>>::fail(error);
    return Result<std::shared_ptr<SoundCapture>>::ok(capture);
}

SoundRig::~SoundRig() {
    stopProcess(m_speechd);
    stopProcess(m_pulse);
    const auto restore = [](const char* name, const QByteArray& saved) {
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    };
    restore("SPEECHD_ADDRESS", m_savedSpeechdAddress);
    restore("PULSE_SERVER", m_savedPulseServer);
}
