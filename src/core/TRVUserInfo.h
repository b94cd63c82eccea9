#pragma once
// The signed-in user as the service describes it: identities, the session token, plan and
// privilege flags, the addresses of a private deployment and the inputs of the reply decryption.
// Every field's JSON member has the field's name. The class also owns the decryption of the
// sign-in reply's protected block (see TRVProtectedBlock for the layout) and of other protected
// option texts, and the derivation of the messaging password `imToken`.

#include "core/TRVJsonMapper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

class TRVUserInfo
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString OmbriId MEMBER OmbriId)
    Q_PROPERTY(QString IMId MEMBER IMId)
    Q_PROPERTY(QString EnterpriseId MEMBER EnterpriseId)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString Token READ Token WRITE setToken)
    Q_PROPERTY(QString PMI MEMBER PMI)
    Q_PROPERTY(QString Authority MEMBER Authority)
    Q_PROPERTY(QString ApiTicket MEMBER ApiTicket)
    Q_PROPERTY(QString HaveContacts MEMBER HaveContacts)
    Q_PROPERTY(QString ShowContacts MEMBER ShowContacts)
    Q_PROPERTY(bool IsTrial MEMBER IsTrial)
    Q_PROPERTY(bool IsPersonal MEMBER IsPersonal)
    Q_PROPERTY(QString ContactToken MEMBER ContactToken)
    Q_PROPERTY(qint64 MeetingCapability MEMBER MeetingCapability)
    Q_PROPERTY(qint64 WebinarCapability MEMBER WebinarCapability)
    Q_PROPERTY(qint64 CanJoinMeetingCount MEMBER CanJoinMeetingCount)
    Q_PROPERTY(qint64 CanUseTime MEMBER CanUseTime)
    Q_PROPERTY(QJsonArray Groups MEMBER Groups)
    Q_PROPERTY(QString imToken READ imToken WRITE setImToken)
    Q_PROPERTY(QString sign READ sign)
    Q_PROPERTY(bool UpdatePwd MEMBER UpdatePwd)
    Q_PROPERTY(qint64 ContactExpires MEMBER ContactExpires)
    Q_PROPERTY(qint64 traceIntervalKey MEMBER traceIntervalKey)
    Q_PROPERTY(bool enableTraceKey MEMBER enableTraceKey)
    Q_PROPERTY(bool AllowCustomLive MEMBER AllowCustomLive)
    Q_PROPERTY(QString ApiDomain MEMBER ApiDomain)
    Q_PROPERTY(QString H5Domain MEMBER H5Domain)
    Q_PROPERTY(bool IsVip MEMBER IsVip)
    Q_PROPERTY(bool IDVerifyRequired MEMBER IDVerifyRequired)
    Q_PROPERTY(QString Options MEMBER Options)
    Q_PROPERTY(QString CId MEMBER CId)
    Q_PROPERTY(qint64 CVersion MEMBER CVersion)
    Q_PROPERTY(bool BindingMerrow MEMBER BindingMerrow)
    Q_PROPERTY(bool KickingConfirm MEMBER KickingConfirm)
    Q_PROPERTY(bool OpenSubtitle MEMBER OpenSubtitle)
    Q_PROPERTY(bool SubtitleAndSummary MEMBER SubtitleAndSummary)
    Q_PROPERTY(bool AMiner MEMBER AMiner)
    Q_PROPERTY(bool RealTimeTranscription MEMBER RealTimeTranscription)
    Q_PROPERTY(bool CmrSummary MEMBER CmrSummary)

public:
    QString UserId;
    QString Email;  // the meeting SDK sign-in name
    QString OmbriId;
    QString IMId;  // the messaging id (the account's mobile number)
    QString EnterpriseId;
    QString UserName;
    QString PMI;
    QString Authority;
    QString ApiTicket;
    QString HaveContacts;  // a flag carried as text
    QString ShowContacts;  // a flag carried as text
    bool IsTrial = false;  // free plan: meeting time is limited and counted down
    bool IsPersonal = false;
    QString ContactToken;
    qint64 MeetingCapability = 0;
    qint64 WebinarCapability = 0;
    qint64 CanJoinMeetingCount = 0;
    /// Remaining meeting seconds of a free-plan account; -10 the service refused the query,
    /// -11 the query failed.
    qint64 CanUseTime = 0;
    QJsonArray Groups;
    bool UpdatePwd = false;     // the service requires a password change
    qint64 ContactExpires = 0;  // expiry of ContactToken, seconds since 1970
    qint64 traceIntervalKey = 0;
    bool enableTraceKey = false;
    bool AllowCustomLive = false;
    QString ApiDomain;  // API address of a private deployment (IsVip)
    QString H5Domain;   // web-page address of a private deployment (IsVip)
    bool IsVip = false;
    bool IDVerifyRequired = false;
    QString Options;  // the protected block of the sign-in reply
    QString CId;
    qint64 CVersion = 0;
    bool BindingMerrow = false;
    bool KickingConfirm = false;
    bool OpenSubtitle = false;
    bool SubtitleAndSummary = false;
    bool AMiner = false;
    bool RealTimeTranscription = false;
    bool CmrSummary = false;

    /// The session token; "" when there is none (never a null text).
    QString Token() const;
    void setToken(const QString &token) { m_Token = token; }
    /// The messaging password: the first 20 characters of the lower-case hex MD5 of UserId
    /// followed by EnterpriseId. Always derived; a stored value is ignored.
    QString imToken() const;
    void setImToken(const QString &value) { m_imToken = value; }
    /// Never set by the client.
    QString sign() const { return m_sign; }

    static std::optional<TRVUserInfo> fromJSON(const QJsonValue &json)
    {
        return TRVJsonMapper::modelWithJSON<TRVUserInfo>(json);
    }
    /// The stored form: every field with a value, computed getters included.
    QJsonObject toJSONObject() const { return TRVJsonMapper::modelToJSONObject(*this); }

    // ---- decryption ----

    /// Why decryptRequestInfo refused a reply.
    enum class DecryptError { None, NoData, BadWord, ShortCId, NotDecrypted, NotAnObject, DeviceMismatch, MobileMismatch };

    /// The reply's "Data" made readable. `data` not an object: nothing. Not protected: `data`
    /// itself. Protected: a copy of `data` with every member of the decrypted JSON object added
    /// (replacing members of the same name). A result carrying "CheckDeviceUUID" that differs from
    /// this device's UUID, or "CheckMobile" that differs from `plainMobile` (the plain account of
    /// the attempt; not compared when empty), is refused. Logs "decryptionFailure" on failure.
    static std::optional<QJsonObject> decryptRequestInfo(const QJsonObject &request, const QJsonValue &data,
                                                         const QString &plainMobile = QString(),
                                                         DecryptError *error = nullptr);
    /// A protected option text made readable with the "CId" and "CVersion" of `dict`. `dict` not
    /// an object: nothing. Not protected: `text`. A cipher of none: "". Otherwise the decryption,
    /// or nothing when it fails (also for a short "CId" or a malformed "CVersion").
    static std::optional<QString> decryptOptions(const QString &text, const QJsonValue &dict);

    /// Binary digits of n, most significant first, padded with "0" to a multiple of 4; 0 and
    /// negative numbers give "".
    static QString getBinaryByDecimal(qint64 n);
    /// Sum of 2^i over the positions i (from the right, from 0) holding "1"; "" gives 0. Digits
    /// beyond the 63rd position are ignored.
    static qint64 getDecimalByBinary(const QString &s);

    /// True when both dictionaries hold equal values (or both lack the member) under each of the
    /// identity and plan keys, compared in order, stopping at the first difference.
    static bool encryptData(const QJsonObject &a, const QJsonObject &b);

private:
    QString m_Token;
    QString m_imToken;
    QString m_sign;
};
Q_DECLARE_METATYPE(TRVUserInfo)
