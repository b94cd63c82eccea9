#pragma once
// How one message text of the messaging page is sorted, without doing anything: the messaging
// session (TRVIMManager) acts on the decision. Pure (Qt Core and the models only), so that it is
// fuzzed on its own (fuzz/targets/fuzz_im_intake.cpp).
//
// - a text over 64 KiB (UTF-8) is dropped before parsing;
// - a text that is not a JSON object is dropped;
// - during a meeting a line with "IsSubtitleInfo" goes to the subtitle and transcription entry
//   points by the two switches (none with both off) and is never a command;
// - without "Action", with an Action that is not a whole number from 0 to 2^53
//   (TRVJsonMapper::wholeNumber, which reads -2^53 to 2^53: text other than digits, null, a
//   fraction, an object; then no negative number), or when the record does not map, dropped;
// - a command: Actions 34-36 are also broadcast to the check-in observers, 45 only announces the
//   passed identity check, 0, 1 and 5 are acknowledged first, the others go on at once; "Devices"
//   become SIP call-out entries without encryption.

#include "core/TRVMessageMeeting.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class TRVIMIntake
{
public:
    static constexpr int kMaxMessageBytes = 64 * 1024;

    enum class Route { Drop, Line, Command };
    enum class Next { None, Acknowledge, Handle, Authentication };

    struct Decision
    {
        Route route = Route::Drop;
        QString why;             // for a drop: the reason (logged)
        bool toSubtitles = false;  // Line
        bool toSummary = false;    // Line
        bool checkIn = false;      // Command: broadcast to the check-in observers first
        Next next = Next::None;    // Command
        std::optional<TRVMessageMeeting> message;  // Command
    };

    /// `inMeeting`: the meeting SDK reports status 3; the switches are the current meeting's.
    static Decision decide(const QString &text, bool inMeeting, bool openSubtitle, bool openSummary);
    /// A message object as a record with its devices (nothing when it does not map).
    static std::optional<TRVMessageMeeting> messageFromObject(const QJsonObject &object);
};
