// Messaging against devservice through the client's real messaging page: invitations pushed to
// the account ring, Accept starts the meeting, Reject and the 30 s time-out answer, a busy client
// answers 3 or 4 without ringing, a removal ends the meeting, a sign-in elsewhere signs out; the
// receipt's failures (the age rule, one re-delivery, each fault kind), and each fault kind on the
// page itself and on its poll: the page reconnects, nothing hangs, no invitation is lost.

#include "MessagingSession.h"

#include "platform/NotificationCenter.h"

#include <QApplication>

namespace {

class MessagingE2E : public MessagingSession
{
protected:
    /// Answers stored at devservice for meeting `n`, by their Action ("0", "1", ...).
    QStringList answerActions(int n)
    {
        QStringList out;
        for (const QVariant &a : answersFor(n))
            out << a.toMap().value(QStringLiteral("Action")).toString();
        return out;
    }
    /// Rejects the ringing window and waits until the answer is stored; false when none rang.
    bool rejectRinging(int n)
    {
        if (!ringing())
            return false;
        const int before = answerActions(n).size();
        click(vc->ringVC()->rejectButton());
        return waitFor([&] { return answerActions(n).size() > before; });
    }
};

}  // namespace

TEST_F(MessagingE2E, APushedInvitationRingsAndAcceptStartsTheMeeting)
{
    sdkSignedIn();
    driver->registerMeeting(number(1).toLongLong(), VexoSDKSimMeeting{});
    connectOnline();
    const QJsonObject invite = invitation(QStringLiteral("acc-"), 1);
    push(invite);
    ASSERT_TRUE(waitFor([&] { return ringing(); })) << "the invitation did not ring";
    EXPECT_TRUE(HostStorage::isHasInviteAlter());
    EXPECT_TRUE(waitFor([&] { return receipts().contains(invite.value("Id").toString()); }));

    click(vc->ringVC()->acceptButton());
    ASSERT_TRUE(waitFor([&] { return answerActions(1) == QStringList{QStringLiteral("1")}; }));
    const QVariantMap answer = answersFor(1).value(0).toMap();
    EXPECT_EQ(answer.value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-") + number(1));
    EXPECT_EQ(answer.value(QStringLiteral("ReplyTo")).toString(), QStringLiteral("app"));
    EXPECT_FALSE(answer.contains(QStringLiteral("Token")));
    ASSERT_TRUE(waitFor([&] {
        run(100);
        return meetingStatus() == 3u;
    })) << "the meeting did not start";
    const auto started = TRVSDKHelper::sharedHelper().meetingInfo();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->MeetingNo(), number(1));
    EXPECT_EQ(started->meetingFromType, 2u);
    EXPECT_FALSE(HostStorage::isHasInviteAlter());
}

TEST_F(MessagingE2E, RejectAndTheTimeOutAreAnswered)
{
    connectOnline();
    push(invitation(QStringLiteral("rej-"), 2));
    ASSERT_TRUE(waitFor([&] { return ringing(); }));
    ASSERT_TRUE(rejectRinging(2));
    EXPECT_EQ(answerActions(2), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(ringing());

    push(invitation(QStringLiteral("late-"), 3));
    ASSERT_TRUE(waitFor([&] { return ringing(); }));
    run(TRVRingWindowController::kTimeoutMs - 1000);
    EXPECT_TRUE(ringing());
    EXPECT_TRUE(answerActions(3).isEmpty());
    run(1000);
    ASSERT_TRUE(waitFor([&] { return answerActions(3) == QStringList{QStringLiteral("2")}; }));
    EXPECT_FALSE(ringing());
    EXPECT_FALSE(HostStorage::isHasInviteAlter());
}

TEST_F(MessagingE2E, ABusyClientAnswersThreeOrFourWithoutRinging)
{
    startAsHost(4);
    connectOnline();
    push(invitation(QStringLiteral("same-"), 4));
    push(invitation(QStringLiteral("other-"), 5));
    ASSERT_TRUE(waitFor([&] { return answerActions(4) == QStringList{"3"} && answerActions(5) == QStringList{"4"}; }));
    EXPECT_FALSE(vc->ringVC());
    EXPECT_EQ(meetingStatus(), 3u);
}

TEST_F(MessagingE2E, RemovalEndsTheMeetingAndASignInElsewhereSignsOut)
{
    startAsHost(6);
    connectOnline();
    bool told = false;
    push({{"Action", 7}, {"MeetingId", QStringLiteral("m-") + number(6)}, {"MeetingNo", number(6)}});
    ASSERT_TRUE(waitFor([&] {
        run(100);
        // The toast and the end come in one turn: look after the turn, not only before it.
        told = told || toasts().contains(qtTrId("RemoveByHost"));
        return meetingStatus() != 3u;
    })) << "the removal did not end the meeting";
    EXPECT_TRUE(told);

    bool loggedOut = false;
    QObject guard;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("Logout_Notification"),
                                                    [&](const Notification &) { loggedOut = true; }, &guard);
    push({{"Action", 4}});
    ASSERT_TRUE(waitFor([&] { return loggedOut; })) << "the sign-in elsewhere did not sign out";
    EXPECT_FALSE(HostStorage::fetchLoginError().isEmpty());
}

// A receipt that fails is sent once more; when that fails too the age rule decides: a fresh
// invitation is dropped and rings at its re-delivery, one without a send time or an old one rings
// at once; either way it is handled once, its re-delivery recognised.
TEST_F(MessagingE2E, FailedReceiptsAreHandledOnceWithTheRedelivery)
{
    connectOnline();
    struct Row
    {
        const char *sent;
        bool ringsAtOnce;
    } rows[] = {{"now", false}, {"absent", true}, {"stale", true}};
    int n = 10;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.sent);
        ++n;
        control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("message/imReceipt")},
                                          {QStringLiteral("kind"), QStringLiteral("error")},
                                          {QStringLiteral("status"), 503},
                                          {QStringLiteral("count"), 2}});
        push(invitation(QStringLiteral("fail-"), n), QString::fromLatin1(r.sent));
        expectRingsAtOnce(r.ringsAtOnce, 2500);
        serviceClock(11000);  // the service delivers what it has no receipt for again
        ASSERT_TRUE(waitFor([&] { return ringing(); })) << "the invitation was lost";
        ASSERT_TRUE(rejectRinging(n));
        serviceClock(11000);
        settle(1500);
        EXPECT_FALSE(ringing()) << "handled twice";
        EXPECT_EQ(answerActions(n), QStringList{QStringLiteral("0")});
    }
}

// Each fault kind on the receipt of a fresh invitation: it rings once, sooner (the second receipt)
// or later (dropped by the age rule, the service's re-delivery), never twice, never lost.
TEST_F(MessagingE2E, EveryReceiptFaultRingsOnce)
{
    connectOnline();
    struct Row
    {
        const char *name;
        const char *kind;
        int status;
        bool ringsAtOnce;
    } rows[] = {
        {"error status", "error", 503, true},
        {"error reply", "error", 200, false},  // a refusal (an integer Code): dropped, delivered again
        {"malformed reply", "malformed", 200, true},  // unreadable: a failure, the receipt goes again
        {"dropped connection", "drop", 200, true},
        {"delay past the time-out", "delay", 200, true},
    };
    int n = 20;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ++n;
        fault(QStringLiteral("message/imReceipt"), QString::fromLatin1(r.kind), r.status, 3000);
        push(invitation(QStringLiteral("rf-"), n));
        if (QByteArray(r.kind) == "delay") {
            settle(500);
            // The receipt's time-out, while the service holds its reply: one step of virtual
            // time with no event handled on the way (in 50 ms steps with events between, a
            // loaded machine can take longer than the real hold, and the reply wins).
            TestSupport::scheduler().advance(30000);
        }
        expectRingsAtOnce(r.ringsAtOnce, 1500);
        if (!ringing())
            serviceClock(11000);
        ASSERT_TRUE(waitFor([&] { return ringing(); })) << "the invitation was lost";
        ASSERT_TRUE(rejectRinging(n));
        serviceClock(11000);
        settle(1500);
        EXPECT_FALSE(ringing()) << "handled twice";
        EXPECT_EQ(answerActions(n), QStringList{QStringLiteral("0")});
        control(QStringLiteral("fault"), {});
    }
}

// Each fault kind on the page's poll: the page reports offline, reloads (the back-off runs in
// virtual time), signs in again and the invitation pushed meanwhile rings. A held poll delivers
// when it answers (the page's poll has no time-out of its own).
TEST_F(MessagingE2E, EveryPollFaultReconnectsAndLosesNoInvitation)
{
    connectOnline();
    struct Row
    {
        const char *name;
        const char *kind;
        int status;
    } rows[] = {
        {"error status", "error", 503},
        {"error reply", "error", 200},
        {"malformed reply", "malformed", 200},
        {"dropped connection", "drop", 200},
        {"held reply", "delay", 200},
    };
    int n = 30;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ++n;
        const bool held = QByteArray(r.kind) == "delay";
        const int offline = statuses.count(2);
        const int online = statuses.count(1);
        fault(QStringLiteral("im/poll"), QString::fromLatin1(r.kind), r.status, 1500);
        push({{"Action", 999}});  // ends the poll in flight: the next one meets the fault
        if (!held) {
            ASSERT_TRUE(waitFor([&] { return statuses.count(2) > offline; })) << "the failed poll was not noticed";
        } else {
            settle(500);
        }
        push(invitation(QStringLiteral("pf-"), n));
        if (!held) {
            settle(500);
            EXPECT_FALSE(ringing());
            ASSERT_TRUE(backOnline(online)) << "the page did not reconnect";
        }
        ASSERT_TRUE(waitFor([&] { return ringing(); })) << "the invitation was lost";
        ASSERT_TRUE(rejectRinging(n));
        control(QStringLiteral("fault"), {});
    }
}

// Each fault kind on the messaging page itself: a page that does not load, or loads without the
// sign-in, reports offline and is loaded again; the invitation waiting at the service rings.
TEST_F(MessagingE2E, EveryPageFaultReloadsAndLosesNoInvitation)
{
    struct Row
    {
        const char *name;
        const char *kind;
        int status;
        bool offline;
    } rows[] = {
        {"error status", "error", 503, true},
        {"error reply", "error", 200, true},
        {"malformed reply", "malformed", 200, true},
        {"dropped connection", "drop", 200, true},
        {"held page", "delay", 200, false},
    };
    int n = 40;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ++n;
        TRVIMManager::sharedManager().logoutIM();
        TestSupport::processEvents();
        // The gone page's poll is still waiting at the service: ended, so it takes nothing.
        controlJson(QStringLiteral("reset"));
        const int offline = statuses.count(2);
        const int online = statuses.count(1);
        push(invitation(QStringLiteral("pg-"), n));
        fault(QStringLiteral("im/"), QString::fromLatin1(r.kind), r.status, 1500);
        TRVIMManager::sharedManager().connectServer();
        if (r.offline) {
            ASSERT_TRUE(waitFor([&] { return statuses.count(2) > offline; })) << "the failed page was not noticed";
            EXPECT_EQ(statuses.count(1), online);
        }
        ASSERT_TRUE(backOnline(online)) << "the page did not come online";
        ASSERT_TRUE(waitFor([&] { return ringing(); })) << "the invitation was lost";
        ASSERT_TRUE(rejectRinging(n));
        control(QStringLiteral("fault"), {});
    }
}
