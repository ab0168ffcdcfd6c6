#pragma once

#include "app_export.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The feedback sheet's state: the kind chosen, its hint, and one submission at a time.
class APP_EXPORT FeedbackSheetViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY kindChanged)
    Q_PROPERTY(QString lessonId MEMBER m_lessonId NOTIFY lessonIdChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    explicit FeedbackSheetViewModel(QObject* parent = nullptr);

    static QStringList kindLabels();
    // 0 typo, 1 pronunciation, 2 content, 3 other.
    int kind() const { return m_kind; }
    void setKind(int kind);
    QString hint() const;
    bool busy() const { return m_busy; }
    static int maxLength() { return 500; }

    // A fresh sheet for a lesson ("" for none) and a kind chosen in advance.
    Q_INVOKABLE void reset(const QString& lessonId, int initialKind);
    // Stores the report unless one is being stored already; `finished` tells the outcome.
    // After a stored report the sheet stays busy until it is reset, so a second press
    // while it closes stores nothing.
    Q_INVOKABLE void submit(const QString& text);

signals:
    void kindChanged();
    void lessonIdChanged();
    void busyChanged();
    void finished(bool ok, const QString& message);

private:
    int m_kind = 0;
    QString m_lessonId;
    bool m_busy = false;
};
