#pragma once
// Fault injection shared by every area: a fault set through /__control/fault for an endpoint
// (or address path) replaces or delays that endpoint's next answers.

#include "Router.h"

#include <QString>

#include <functional>

class ServiceState;

/// The key of a fault: the path in lower case without leading "/" and "api/".
QString faultKey(const QString &path);
/// Applies a pending fault of `request`'s path, if any; otherwise runs the handler.
DevResponse withFault(ServiceState &state, const DevRequest &request, const std::function<DevResponse()> &handler);
