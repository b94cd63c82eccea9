#pragma once
// The reply envelope of the service: {"Code": integer, "Message": text, "Data": any}.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

class QJsonObject;

class RequestModel
{
    Q_GADGET
    Q_PROPERTY(qint64 Code MEMBER Code)
    Q_PROPERTY(QVariant Data MEMBER Data)
    Q_PROPERTY(QString Message READ message WRITE setMessage)

public:
    /// The code of a reply without a whole-number "Code" (or of anything that is not an object).
    static constexpr qint64 kNoCode = -1;

    qint64 Code = 0;  // 0 means success
    QVariant Data;    // any JSON value, may be invalid (absent)

    QString message() const { return m_message.isNull() ? QString(QLatin1String("")) : m_message; }
    void setMessage(const QString &m) { m_message = m; }

    /// Builds the envelope from a parsed reply. "Code" is read strictly (TRVJsonMapper::wholeNumber:
    /// a whole number or a text of digits); a reply whose "Code" is missing or anything else
    /// (null, "x", false, 0.5), and anything that is not a JSON object, gives Code kNoCode (a
    /// failure) and `isEnvelope` false. A non-text "Message" is read as text.
    static RequestModel fromReply(const QVariant &reply, bool *isEnvelope = nullptr);

    /// The reply's "Code": the one reading of it for every reply of the service. Strict
    /// (TRVJsonMapper::wholeNumber: a whole number or a text of digits, -2^53 to 2^53); nothing
    /// for a reply that is not an object or whose "Code" is missing, null, a boolean, a fraction,
    /// "x", " 1" or anything else. A caller treats nothing as a failure (the one its transport
    /// failure takes, with that failure's text or the service's "Message"), never as the success 0.
    static std::optional<qint64> codeOf(const QVariant &reply);
    static std::optional<qint64> codeOf(const QJsonObject &reply);
    /// True for a reply whose "Code" reads as 0, and for nothing else.
    static bool isSuccess(const QVariant &reply) { return codeOf(reply) == qint64(0); }
    /// The reply's "Message" when it is a text; a null text otherwise.
    static QString messageOf(const QVariant &reply);

private:
    QString m_message;
};
Q_DECLARE_METATYPE(RequestModel)
