#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

// A stand-in speech-dispatcher that speaks just enough SSIP for libspeechd, so a test can
// hold its answers back (a server that hangs), send events when and in what order it likes,
// and go away (a server that dies). It runs on the test's thread.
class FakeSpeechDispatcher : public QObject {
    Q_OBJECT

public:
    FakeSpeechDispatcher();

    // The value for SPEECHD_ADDRESS.
    QByteArray address() const;
    bool listen();
    void shutDown(); // closes the connection and stops listening

    QStringList commands() const { return m_commands; }
    QList<QByteArray> spokenTexts() const { return m_spoken; }
    size_t lastMessageId() const { return m_nextMessage - 1; }
    int connections() const { return m_connections; }

    // While held, commands are recorded but answered only at release().
    void hold() { m_holding = true; }
    void release();

    void sendBegin(size_t message) { sendEvent(701, message, {}, "BEGIN"); }
    void sendEnd(size_t message) { sendEvent(702, message, {}, "END"); }
    void sendCancel(size_t message) { sendEvent(703, message, {}, "CANCELED"); }
    void sendMark(size_t message, const QByteArray& mark) {
        sendEvent(700, message, mark, "INDEX MARK");
    }

    static constexpr size_t clientId = 7001; // far from what a real server gives out

private:
    void onConnection();
    void onData();
    void handle(const QByteArray& line);
    void reply(const QByteArray& text);
    void sendEvent(int code, size_t message, const QByteArray& mark, const char* what);

    QTemporaryDir m_folder;
    QLocalServer m_server;
    QPointer<QLocalSocket> m_client;
    QByteArray m_buffer;
    bool m_receivingText = false;
    bool m_holding = false;
    QList<QByteArray> m_heldReplies;
    QStringList m_commands;
    QList<QByteArray> m_spoken;
    size_t m_nextMessage = 1;
    int m_connections = 0;
};
