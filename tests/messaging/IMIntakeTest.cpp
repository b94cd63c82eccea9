// The intake's decision on one message text (TRVIMIntake::decide), as a table: the size bound, the
// JSON object, subtitle lines in and out of a meeting, the Action read strictly, the acknowledged
// and check-in actions. A case at each edge and one past it.

#include "messaging/TRVIMIntake.h"

#include <gtest/gtest.h>

namespace {

using Route = TRVIMIntake::Route;
using Next = TRVIMIntake::Next;

/// A message of exactly `bytes` UTF-8 bytes: a JSON object with Action 2 and padding.
QString messageOfBytes(int bytes)
{
    const QString head = QStringLiteral("{\"Action\":2,\"Id\":\"m\",\"Pad\":\"");
    const QString tail = QStringLiteral("\"}");
    return head + QString(bytes - head.size() - tail.size(), QLatin1Char('a')) + tail;
}

TEST(IMIntakeTable, EachEdgeAndOnePastIt)
{
    struct Row
    {
        const char *name;
        QString text;
        bool inMeeting;
        Route route;
        Next next;
        bool checkIn;
        quint64 action;  // for a command
    };
    const QString max = QString::number(qint64(1) << 53);
    const QString pastMax = QString::number((qint64(1) << 53) + 1);
    const std::vector<Row> rows = {
        // the size bound: 64 KiB goes on, one byte more is dropped
        {"64 KiB", messageOfBytes(TRVIMIntake::kMaxMessageBytes), false, Route::Command, Next::Handle, false, 2},
        {"64 KiB + 1", messageOfBytes(TRVIMIntake::kMaxMessageBytes + 1), false, Route::Drop, Next::None, false, 0},
        // only a JSON object
        {"array", QStringLiteral("[{\"Action\":2}]"), false, Route::Drop, Next::None, false, 0},
        {"not JSON", QStringLiteral("{\"Action\":2"), false, Route::Drop, Next::None, false, 0},
        // a subtitle line only in a meeting; outside it falls through to the command reading
        {"line in a meeting", QStringLiteral("{\"IsSubtitleInfo\":1,\"Action\":1}"), true, Route::Line, Next::None, false, 0},
        {"line outside", QStringLiteral("{\"IsSubtitleInfo\":1,\"Action\":2}"), false, Route::Command, Next::Handle, false, 2},
        // the Action: present, a whole number from 0 to 2^53
        {"no Action", QStringLiteral("{\"Id\":\"m\"}"), false, Route::Drop, Next::None, false, 0},
        {"Action 0", QStringLiteral("{\"Action\":0}"), false, Route::Command, Next::Acknowledge, false, 0},
        {"Action -1", QStringLiteral("{\"Action\":-1}"), false, Route::Drop, Next::None, false, 0},
        {"Action 2^53", QStringLiteral("{\"Action\":%1}").arg(max), false, Route::Command, Next::Handle, false, quint64(1) << 53},
        {"Action 2^53 + 1", QStringLiteral("{\"Action\":%1}").arg(pastMax), false, Route::Drop, Next::None, false, 0},
        {"Action as digits", QStringLiteral("{\"Action\":\"5\"}"), false, Route::Command, Next::Acknowledge, false, 5},
        {"Action text", QStringLiteral("{\"Action\":\"x\"}"), false, Route::Drop, Next::None, false, 0},
        {"Action empty text", QStringLiteral("{\"Action\":\"\"}"), false, Route::Drop, Next::None, false, 0},
        {"Action null", QStringLiteral("{\"Action\":null}"), false, Route::Drop, Next::None, false, 0},
        {"Action false", QStringLiteral("{\"Action\":false}"), false, Route::Drop, Next::None, false, 0},
        {"Action 0.5", QStringLiteral("{\"Action\":0.5}"), false, Route::Drop, Next::None, false, 0},
        {"Action 1.0", QStringLiteral("{\"Action\":1.0}"), false, Route::Command, Next::Acknowledge, false, 1},
        {"Action object", QStringLiteral("{\"Action\":{\"a\":0}}"), false, Route::Drop, Next::None, false, 0},
        {"Action list", QStringLiteral("{\"Action\":[0]}"), false, Route::Drop, Next::None, false, 0},
        // acknowledged first: 0, 1 and 5 (2 and 6 are not)
        {"Action 1", QStringLiteral("{\"Action\":1}"), false, Route::Command, Next::Acknowledge, false, 1},
        {"Action 2", QStringLiteral("{\"Action\":2}"), false, Route::Command, Next::Handle, false, 2},
        {"Action 5", QStringLiteral("{\"Action\":5}"), false, Route::Command, Next::Acknowledge, false, 5},
        {"Action 6", QStringLiteral("{\"Action\":6}"), false, Route::Command, Next::Handle, false, 6},
        // check-in: 34 to 36
        {"Action 33", QStringLiteral("{\"Action\":33}"), false, Route::Command, Next::Handle, false, 33},
        {"Action 34", QStringLiteral("{\"Action\":34}"), false, Route::Command, Next::Handle, true, 34},
        {"Action 36", QStringLiteral("{\"Action\":36}"), false, Route::Command, Next::Handle, true, 36},
        {"Action 37", QStringLiteral("{\"Action\":37}"), false, Route::Command, Next::Handle, false, 37},
        // the identity check
        {"Action 45", QStringLiteral("{\"Action\":45}"), false, Route::Command, Next::Authentication, false, 45},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const TRVIMIntake::Decision d = TRVIMIntake::decide(r.text, r.inMeeting, true, false);
        EXPECT_EQ(d.route, r.route) << d.why.toStdString();
        EXPECT_EQ(d.next, r.next);
        EXPECT_EQ(d.checkIn, r.checkIn);
        EXPECT_EQ(bool(d.message), r.route == Route::Command);
        if (d.message) {
            EXPECT_EQ(d.message->Action, r.action);
        }
        if (r.route == Route::Drop) {
            EXPECT_FALSE(d.why.isEmpty());
        }
        if (r.route == Route::Line) {
            EXPECT_TRUE(d.toSubtitles);
            EXPECT_FALSE(d.toSummary);
        }
    }
}

}  // namespace
