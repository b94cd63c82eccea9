#include "core/HttpSessionFacts.h"

#include "platform/UserDefaults.h"

#include <QUuid>

HttpSessionFacts::Facts HttpSessionFacts::current()
{
    return {};
}

QString HttpSessionFacts::deviceUuid()
{
    auto &d = UserDefaults::standard();
    QString id = d.stringForKey(QStringLiteral("saveUUID"));
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        d.setString(QStringLiteral("saveUUID"), id);
        d.synchronize();
    }
    return id;
}
