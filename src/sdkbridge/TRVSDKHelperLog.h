#pragma once
// The meeting-control log line that the bridge's parts (TRVSDKHelper*.cpp) share.

#include "platform/TRVLogs.h"

#include <QString>

namespace TRVSDKHelperLog {

inline void logMeeting(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl); }

}  // namespace TRVSDKHelperLog
