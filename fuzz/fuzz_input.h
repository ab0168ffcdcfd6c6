#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// The fuzz input as the readers get their files: bytes decoded as UTF-8.
inline QString fuzzText(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The readers warn about every damaged document, which is nearly every input here.
inline void silenceQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
