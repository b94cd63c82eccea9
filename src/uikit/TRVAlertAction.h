#pragma once
// One button of an alert: a title, a style (its look only) and a handler.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

/// The looks of an alert button. Any value is stored; values outside 0..3 (compared unsigned, so
/// negative ones too) give the plain look.
enum TRVAlertActionStyle : qint64 {
    TRVAlertActionStyleDefault = 0,      // as Cancel
    TRVAlertActionStyleCancel = 1,       // grey cancel button
    TRVAlertActionStyleDestructive = 2,  // blue confirm button (the alert's ensureButton)
    TRVAlertActionStyleWhite = 3,        // light button
};

class TRVAlertAction : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(TRVAlertAction *action)>;

    static std::shared_ptr<TRVAlertAction> actionWithTitle(const QString &title, qint64 style, Handler handler);

    QString title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    qint64 style() const { return m_style; }
    void setStyle(qint64 s) { m_style = s; }
    Handler actionBlock() const { return m_actionBlock; }
    void setActionBlock(Handler h) { m_actionBlock = std::move(h); }

    /// Calls the handler with this action, when there is one.
    void doTRVActionBlock();

private:
    QString m_title;
    qint64 m_style = 0;
    Handler m_actionBlock;
};

using TRVAlertActionPtr = std::shared_ptr<TRVAlertAction>;
