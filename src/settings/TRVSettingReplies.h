#pragma once
// The service's replies that the settings tools read, as plain functions (no widgets, no state):
// the update check's offer and the proxy check's envelope. Any thread.

#include "core/TRVUpdateInfoModel.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

/// What a "config/newVersionCheck" reply says.
struct TRVUpdateOffer
{
    /// The reply's Code as every reply's is read (RequestModel::codeOf), else -1. An offer
    /// (Code 0) whose version is not above the running one, or whose "Url" is not https with a
    /// host, reads as 600 (no newer version) with `refusal` saying why.
    qint64 code = -1;
    TRVUpdateInfoModel offer;  // filled only when `code` is 0
    QString signature;         // the offer's "Signature" text (Base64), as given
    QString refusal;

    /// Reads `reply` against the running version.
    static TRVUpdateOffer read(const QJsonObject &reply, const QString &running);
    /// Whether `offered` is a version above `running` (dotted numbers; anything else is not).
    static bool isNewer(const QString &offered, const QString &running);
};

/// The proxy check's judgement of a reply that came through the entered proxy.
struct TRVProxyCheckReply
{
    /// True for the service's envelope: a JSON object with a readable "Code" (RequestModel::codeOf;
    /// whatever its value: an error envelope proves the route too). A captive portal's page, an
    /// array, a bare value, or an object without a readable "Code" (none, null, "x", 0.4) is not.
    static bool isServiceEnvelope(const QVariant &reply);
};
