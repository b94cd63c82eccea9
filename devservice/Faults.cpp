/*
 * Maps request paths to fault keys and serves the faults pending for them. withFault looks up the
 * key inside one state.with call, counts the use as served and uses up one of the fault's count.
 * It then either answers in the handler's place (error, malformed, portal, drop) or runs the
 * handler and marks its answer as delayed, stalled or hung. With no fault, or a kind it does not
 * know, the handler's answer passes through unchanged.
 */
#include "Faults.h"

#include "ServiceState.h"

QString faultKey(const QString &path)
{
    // Example: "/API/Config/getConfig" lowers to "/api/config/getconfig", loses its slash and then
    // "api/", and gives "config/getconfig".
    QString p = path.toLower();
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    if (p.isEmpty() && !path.isEmpty())
        return QStringLiteral("/");  // the root itself (an empty key clears every fault)
    if (p.startsWith(QLatin1String("api/")))
        p.remove(0, 4);
    return p;
}

DevResponse withFault(ServiceState &state, const DevRequest &request, const std::function<DevResponse()> &handler)
{
    const QString key = faultKey(request.path);
    const FaultData::Fault fault = state.with([&key](ServiceData &d) {
        FaultData::Fault f;
        auto it = d.faults.pending.find(key);
        if (it == d.faults.pending.end())
            return f;
        f = it.value();
        ++d.faults.served[key];
        // The count is lowered on the stored entry and the entry is erased at zero or below, so a
        // fault set with count 2 serves the next two requests; the served tally counts the last
        // use too.
        if (--it.value().count <= 0)
            d.faults.pending.erase(it);
        return f;
    });
    if (fault.kind == QLatin1String("error"))
        return DevResponse::envelope(-10002, QStringLiteral("injected error"), QJsonValue::Undefined).withStatus(fault.status);
    if (fault.kind == QLatin1String("malformed"))
        return DevResponse::text("{\"Code\":0,\"Message\":", 200, "application/json");
    if (fault.kind == QLatin1String("portal"))  // a captive portal's sign-in page in its place
        return DevResponse::text("<html><head><title>Wi-Fi sign-in</title></head><body><form>Sign in to use the Wi-Fi"
                                 "</form></body></html>",
                                 200, "text/html");
    if (fault.kind == QLatin1String("drop")) {
        DevResponse r;
        r.dropConnection = true;
        return r;
    }
    DevResponse r = handler();
    if (fault.kind == QLatin1String("delay"))
        r.delayMs = fault.ms;
    if (fault.kind == QLatin1String("stall")) {
        // The status and half the body (Content-Length the whole), then silence until reset.
        r.cutAfterBytes = r.body.size() / 2;
        r.stallAfterCut = true;
    }
    if (fault.kind == QLatin1String("hang"))
        r.delayMs = FaultData::kHangMs;  // no status at all until reset or shutdown
    return r;
}

