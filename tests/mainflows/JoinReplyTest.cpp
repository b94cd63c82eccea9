// The "meeting/joinMeeting" reply read into the join status (TRVJoinReply::read), as a table: the
// envelope's Code read strictly (each edge of a whole number and one past it), each code's status
// and notice, the booking owner by id, the message only as text.

#include "main/TRVJoinReply.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

TEST(JoinReplyTable, EachEdgeAndOnePastIt)
{
    using N = TRVJoinReply::Notice;
    struct Row
    {
        const char *name;
        QVariant reply;
        bool readable;
        qint64 code;
        qint64 status;
        bool cleanUp;
        N notice;
        bool owner;
    };
    const QVariantMap data{{"Id", "m-1"}, {"MeetingNo", "77"}, {"OwnerId", "u-1"}, {"Status", 9}};
    auto reply = [&](const QVariant &code, const QVariant &message = QStringLiteral("said"), const QVariantMap &d = {}) {
        QVariantMap m{{"Message", message}, {"Data", d.isEmpty() ? QVariant() : QVariant(d)}};
        if (code.isValid())
            m.insert("Code", code);
        return QVariant(m);
    };
    QVariantMap otherOwner = data;
    otherOwner.insert("OwnerId", "u-2");
    const qint64 max = qint64(1) << 53;
    const std::vector<Row> rows = {
        // not the service's answer: no whole-number Code
        {"not an object", QVariant(QStringLiteral("0")), false, 0, 0, false, N::None, false},
        {"no Code", reply(QVariant()), false, 0, 0, false, N::None, false},
        {"Code null", reply(QVariant::fromValue(nullptr)), false, 0, 0, false, N::None, false},
        {"Code \"x\"", reply(QStringLiteral("x")), false, 0, 0, false, N::None, false},
        {"Code \"\"", reply(QString(QLatin1String(""))), false, 0, 0, false, N::None, false},
        {"Code false", reply(false), false, 0, 0, false, N::None, false},
        {"Code 0.4", reply(0.4), false, 0, 0, false, N::None, false},
        {"Code 2^53 + 2", reply(double(max + 2)), false, 0, 0, false, N::None, false},
        {"Code list", reply(QVariantList{0}), false, 0, 0, false, N::None, false},
        // readable: a whole number, as a number or a text of digits, up to 2^53
        {"Code 0", reply(0, QStringLiteral("ok"), data), true, 0, 9, true, N::None, false},
        {"Code 0.0", reply(0.0), true, 0, 0, true, N::None, false},
        {"Code \"0\"", reply(QStringLiteral("0")), true, 0, 0, true, N::None, false},
        {"Code 2^53", reply(double(max)), true, max, -1, true, N::Toast, false},
        {"Code -1", reply(-1), true, -1, -1, true, N::Toast, false},
        // each code's status
        {"501", reply(501), true, 501, 6, false, N::None, false},
        {"6004", reply(6004), true, 6004, 7, false, N::None, false},
        {"6013", reply(6013), true, 6013, 3, true, N::None, false},
        {"6017 owner", reply(6017, QString(), data), true, 6017, 0, false, N::None, true},
        {"6017 another's", reply(6017, QString(), otherOwner), true, 6017, 0, false, N::None, false},
        {"6023", reply(6023), true, 6023, 5, true, N::None, false},
        {"6024", reply(6024), true, 6024, 6, false, N::None, false},
        {"6051", reply(6051), true, 6051, -1, false, N::GroupOnly, false},
        {"6052", reply(6052), true, 6052, -1, false, N::PasswordError, false},
        {"6053", reply(6053), true, 6053, -1, false, N::PasswordError, false},
        {"6054 (past the known codes)", reply(6054), true, 6054, -1, true, N::Toast, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const TRVJoinReply got = TRVJoinReply::read(r.reply, QStringLiteral("u-1"));
        EXPECT_EQ(got.readable, r.readable);
        EXPECT_EQ(got.code, r.code);
        EXPECT_EQ(got.info.Status, r.status);
        EXPECT_EQ(got.cleanUp, r.cleanUp);
        EXPECT_EQ(got.notice, r.notice);
        EXPECT_EQ(got.info.isBookingOwner, r.owner);
        EXPECT_EQ(TRVJoinReply::envelopeCode(r.reply).has_value(), r.readable);
    }
    // The message only as text; without a signed-in user nobody owns a booking.
    EXPECT_TRUE(TRVJoinReply::read(reply(6004, 12), QString()).message.isEmpty());
    EXPECT_EQ(TRVJoinReply::read(reply(6004, QStringLiteral("closed")), QString()).info.msg, QStringLiteral("closed"));
    EXPECT_FALSE(TRVJoinReply::read(reply(6017, QString(), QVariantMap{{"OwnerId", ""}}), QString()).info.isBookingOwner);
}

}  // namespace
