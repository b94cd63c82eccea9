#pragma once
// What a page controller may receive from its page's script bridge. Every operation is optional
// (does nothing unless overridden); the argument is the page's, unchanged.

#include <QString>

class TRVJSOCProtocol
{
public:
    virtual ~TRVJSOCProtocol() = default;
    /// The meeting page asked for the schedule tab.
    virtual void JumpToSchedule(const QString &text) { Q_UNUSED(text); }
    /// The schedule page asked for the meeting tab.
    virtual void SkipToMeeting(const QString &text) { Q_UNUSED(text); }
    /// A page asked to open the voice-control window of a voice meeting.
    virtual void joinVoiceMeeting(const QString &meetingId) { Q_UNUSED(meetingId); }
};
