#pragma once

#include "app_export.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The reports kept on this machine, newest first, read once when the box opens.
class APP_EXPORT FeedbackBoxViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)

public:
    explicit FeedbackBoxViewModel(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    // Each card: label, lessonId, date, detail, quote.
    QVariantList items() const { return m_items; }

signals:
    void itemsChanged();

private:
    bool m_loading = true;
    QVariantList m_items;
};
