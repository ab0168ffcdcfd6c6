#include "fake_speech_dispatcher.h"

namespace {
QByteArray socketPath(const QTemporaryDir& folder) {
    return folder.filePath(QStringLiteral("speechd.sock")).toUtf8();
}
} // namespace

FakeSpeechDispatcher::FakeSpeechDispatcher() {
    connect(&m_server, &QLocalServer::newConnection, this, &FakeSpeechDispatcher::onConnection);
}

QByteArray FakeSpeechDispatcher::address() const {
    return "unix_socket:" + socketPath(m_folder);
}

bool FakeSpeechDispatcher::listen() {
    // Listening again after shutDown() takes the same path, as a restarted server would.
    QLocalServer::removeServer(QString::fromUtf8(socketPath(m_folder)));
    return m_server.listen(QString::fromUtf8(socketPath(m_folder)));
}

void FakeSpeechDispatcher::shutDown() {
    m_server.close();
    if (m_client)
        m_client->abort();
}

void FakeSpeechDispatcher::onConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_client = socket;
        m_buffer.clear();
        m_receivingText = false;
        connect(socket, &QLocalSocket::readyRead, this, &FakeSpeechDispatcher::onData);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeSpeechDispatcher::onData() {
    m_buffer += m_client->readAll();
    for (;;) {
        if (m_receivingText) {
            const qsizetype end = m_buffer.indexOf("\r\n.\r\n");
            if (end < 0)
                return;
            m_spoken.append(m_buffer.left(end));
            m_buffer.remove(0, end + 5);
            m_receivingText = false;
            reply("225-" + QByteArray::number(qulonglong(m_nextMessage++)) +
                  "\r\n225 OK MESSAGE QUEUED\r\n");
            continue;
        }
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0)
            return;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        handle(line);
    }
}

void FakeSpeechDispatcher::handle(const QByteArray& line) {
    m_commands.append(QString::fromUtf8(line));
    const QByteArray command = line.toUpper();
    if (command.startsWith("SET SELF CLIENT_NAME"))
        reply("208 OK CLIENT NAME SET\r\n");
    else if (command == "HISTORY GET CLIENT_ID")
        reply("245-" + QByteArray::number(qulonglong(clientId)) + "\r\n245 OK CLIENT ID SENT\r\n");
    else if (command == "GET VOICE_TYPE")
        reply("251-MALE1\r\n251 OK GET RETURNED\r\n");
    else if (command == "GET OUTPUT_MODULE")
        reply("251-fake\r\n251 OK GET RETURNED\r\n");
    else if (command == "LIST OUTPUT_MODULES")
        reply("250-fake\r\n250-other\r\n250 OK MODULE LIST SENT\r\n");
    else if (command == "LIST SYNTHESIS_VOICES")
        reply("249-Chinese (Mandarin)\tcmn\tnone\r\n"
              "249-Chinese (Mandarin)+female2\tcmn\tfemale2\r\n"
              "249-English+male1\ten\tmale1\r\n249 OK VOICE LIST SENT\r\n");
    else if (command == "SPEAK") {
        m_receivingText = true;
        reply("230 OK RECEIVING DATA\r\n");
    } else if (command == "CANCEL SELF")
        reply("213 OK CANCELED\r\n");
    else if (command == "QUIT")
        reply("231 HAPPY HACKING\r\n");
    else if (command.startsWith("SET SELF "))
        reply("200 OK SET\r\n");
    else
        reply("300 ERR UNKNOWN COMMAND\r\n");
}

void FakeSpeechDispatcher::reply(const QByteArray& text) {
    if (m_holding)
        m_heldReplies.append(text);
    else if (m_client)
        m_client->write(text);
}

void FakeSpeechDispatcher::release() {
    m_holding = false;
    for (const QByteArray& text : std::exchange(m_heldReplies, {}))
        reply(text);
}

void FakeSpeechDispatcher::sendEvent(int code, size_t message, const QByteArray& mark,
                                     const char* what) {
    if (!m_client)
        return;
    const QByteArray prefix = QByteArray::number(code);
    QByteArray text = prefix + '-' + QByteArray::number(qulonglong(message)) + "\r\n" + prefix +
                      '-' + QByteArray::number(qulonglong(clientId)) + "\r\n";
    if (!mark.isNull())
        text += prefix + '-' + mark + "\r\n";
    text += prefix + ' ' + what + "\r\n";
    m_client->write(text);
}
