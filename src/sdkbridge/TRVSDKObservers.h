#pragma once
// The observer interfaces of the SDK bridge's four lists. An observer is a QObject (held weakly:
// a destroyed observer drops out by itself) that implements the interfaces of the callbacks it
// answers. Each callback goes only to the members that implement its interface, so an
// authorisation observer that implements only TRVSDKLogoutObserver receives only the sign-out.

#include "platform/sdk/VexoSDKTypes.h"

#include <QList>
#include <QString>

/// Authorisation list: the SDK's authorisation result.
class TRVSDKAuthReturnObserver
{
public:
    virtual ~TRVSDKAuthReturnObserver() = default;
    virtual void onVexoSDKAuthReturn(int code) = 0;
};

/// Authorisation list: the SDK's sign-in result (1 signed in, 2 failed).
class TRVSDKLoginObserver
{
public:
    virtual ~TRVSDKLoginObserver() = default;
    virtual void onVexoSDKLogin(int status, const QString &reason) = 0;
};

/// Authorisation list: the SDK signed out.
class TRVSDKLogoutObserver
{
public:
    virtual ~TRVSDKLogoutObserver() = default;
    virtual void onVexoSDKLogout() = 0;
};

/// Meeting-status list: the SDK's statuses and the bridge's own 300 to 303. An object without
/// this interface is not added to the list.
class TRVSDKMeetingStatusObserver
{
public:
    virtual ~TRVSDKMeetingStatusObserver() = default;
    virtual void onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason) = 0;
};

/// Meeting-action list: participant events. Every operation is optional (default: nothing).
class TRVSDKMeetingActionObserver
{
public:
    virtual ~TRVSDKMeetingActionObserver() = default;
    /// Only the ids that were not yet in the current meeting record's participant set.
    virtual void onUserJoin(const QList<unsigned int> & /*userIDs*/) {}
    virtual void onUserLeft(const QList<unsigned int> & /*userIDs*/) {}
    virtual void onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> & /*statuses*/) {}
    virtual void onVideoStatusChange(int /*status*/, unsigned int /*userID*/) {}
    virtual void onUserInfoUpdate(unsigned int /*userID*/) {}
    virtual void onHostChange(unsigned int /*userID*/) {}
    virtual void onCoHostChange(unsigned int /*userID*/) {}
    virtual void onSpotlightVideoUserChange(bool /*spotlight*/, unsigned int /*userID*/) {}
    virtual void onUserJoinWaitingRoom(unsigned int /*userID*/) {}
    virtual void onUserLeftWaitingRoom(unsigned int /*userID*/) {}
};

/// Live-stream list: members must implement it.
class TRVSDKLiveStreamObserver
{
public:
    virtual ~TRVSDKLiveStreamObserver() = default;
    virtual void onLiveStreamStatusChange(int status) = 0;
};
