#pragma once

#include "app_export.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application's colours, shared by the C++ view-models and the screens.
namespace palette {
inline const QColor primary{0x2F, 0x6F, 0x62};
inline const QColor accent{0xB5, 0x56, 0x2E};
inline const QColor background{0xF7, 0xF1, 0xE3};
inline const QColor appBarText{0x2B, 0x26, 0x22};
} // namespace palette

class APP_EXPORT AppPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary MEMBER m_primary CONSTANT)
    Q_PROPERTY(QColor accent MEMBER m_accent CONSTANT)
    Q_PROPERTY(QColor background MEMBER m_background CONSTANT)
    Q_PROPERTY(QColor appBarText MEMBER m_appBarText CONSTANT)

public:
    using QObject::QObject;

private:
    QColor m_primary = palette::primary;
    QColor m_accent = palette::accent;
    QColor m_background = palette::background;
    QColor m_appBarText = palette::appBarText;
};
