#pragma once
// The "meeting/joinMeeting" reply read into the join status that the main view acts on, and the
// service's reply envelope code as the meeting flows accept it. Pure: no interface, no state, any
// input (a parser of outside input: fuzz/targets/fuzz_join_reply.cpp).

#include "core/TRVMeetingInfo.h"

#include <QString>
#include <QVariant>

#include <optional>

struct TRVJoinReply
{
    /// What the join shows besides acting on the status.
    enum Notice {
        None,
        Toast,          // a toast of `message`
        GroupOnly,      // the group-only notice
        PasswordError,  // `message` in an open password window, else a toast of it
    };

    /// False: not the service's answer (no whole-number "Code"); nothing else is set.
    bool readable = false;
    qint64 code = 0;
    TRVMeetingInfo info;    // Status as the join acts on it
    bool cleanUp = false;   // the password window closes and the kept alert goes
    Notice notice = None;
    QString message;        // the reply's "Message" (text only)

    /// The reply's "Code" as every reply's is read (RequestModel::codeOf); nothing for a reply
    /// without a readable one.
    static std::optional<qint64> envelopeCode(const QVariant &reply);
    /// The reply read for the signed-in user `userId` (the booking owner test).
    static TRVJoinReply read(const QVariant &reply, const QString &userId);
};
