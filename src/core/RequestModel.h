#pragma once
// The reply envelope of the service: {"Code": integer, "Message": text, "Data": any}.

#include <QMetaType>
#include <QString>
#include <QVariant>

class RequestModel
{
    Q_GADGET
    Q_PROPERTY(qint64 Code MEMBER Code)
    Q_PROPERTY(QVariant Data MEMBER Data)
    Q_PROPERTY(QString Message READ message WRITE setMessage)

public:
    qint64 Code = 0;  // 0 means success
    QVariant Data;    // any JSON value, may be invalid (absent)

    QString message() const { return m_message.isNull() ? QString(QLatin1String("")) : m_message; }
    void setMessage(const QString &m) { m_message = m; }

    /// Builds the envelope from a parsed reply. Tolerant of "Code" given as text or a
    /// floating-point number and of a non-text "Message"; anything that is not a JSON object gives
    /// a model with Code 0, no data and no message (callers check `isEnvelope` when that matters).
    static RequestModel fromReply(const QVariant &reply, bool *isEnvelope = nullptr);

private:
    QString m_message;
};
Q_DECLARE_METATYPE(RequestModel)
