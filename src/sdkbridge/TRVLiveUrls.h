#pragma once
// What a "live/getUrls" reply of the live API means for a live-stream start: a pure decision
// over the reply (outside input), so that it can be tested and fuzzed on its own.
//
// Reply: {"Code", "Data": {"LiveStatus", "PushUrl", "StreamKey", "ViewUrl", "LiveStartTime"}}.
//   Code missing, unreadable or not 0      -> Failed (the caller shows "Failed to start live broadcast")
//   LiveStatus 2 and the automatic start   -> Skip
//   no "PushUrl" key in Data               -> Skip
//   start time more than 120 s ahead       -> NotYet ("Live time not arrived")
//   otherwise                              -> Start with PushUrl, StreamKey, ViewUrl
// An unreadable or missing start time reads as 0 (long past), so the stream may start.

#include <QString>
#include <QVariant>

#include <functional>

struct TRVLiveUrls
{
    enum Outcome { Failed, Skip, NotYet, Start };
    static constexpr qint64 kEarlyStartSecs = 120;

    Outcome outcome = Failed;
    QString pushUrl;
    QString streamKey;
    QString viewUrl;

    /// `readTime` turns the start-time text into seconds since 1970 (0 when unreadable).
    static TRVLiveUrls decide(const QVariant &reply, bool isStart, qint64 nowSecs,
                              const std::function<qint64(const QString &)> &readTime);
};
