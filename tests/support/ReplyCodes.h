#pragma once
// The shapes of a reply's "Code" that every reader of a service reply is held to, as one table:
// a missing or unreadable Code (null, "x", false, 0.4, " 1", none) is a failure, never the success
// 0; 0 is success; a real error code is that refusal. Each reader's test runs its own site over
// these rows.

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

#include <string>
#include <vector>

namespace TestSupport {

struct CodeRow
{
    enum Kind { Unreadable, Success, Refusal };
    const char *name;
    const char *code;  // the member's JSON text; null: no "Code" member at all
    Kind kind;

    /// The reply as the HTTP client hands it on (parsed JSON), with `extra` members added.
    QVariantMap reply(const QJsonObject &extra = {}) const
    {
        QJsonObject o = extra;
        QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
        if (code) {
            text.chop(1);
            text += (o.isEmpty() ? "" : ",") + QByteArray("\"Code\":") + code + "}";
        }
        return QJsonDocument::fromJson(text).toVariant().toMap();
    }
    std::string trace() const { return std::string("Code ") + name; }
};

/// The error code of the Refusal row.
constexpr int kRefusalCode = 1234;

inline const std::vector<CodeRow> &codeRows()
{
    static const std::vector<CodeRow> rows{
        {"null", "null", CodeRow::Unreadable},
        {"\"x\"", "\"x\"", CodeRow::Unreadable},
        {"false", "false", CodeRow::Unreadable},
        {"0.4", "0.4", CodeRow::Unreadable},
        {"\" 1\"", "\" 1\"", CodeRow::Unreadable},
        {"missing", nullptr, CodeRow::Unreadable},
        {"1234", "1234", CodeRow::Refusal},
        {"0", "0", CodeRow::Success},  // last: a success may end what a test drives
    };
    return rows;
}

}  // namespace TestSupport
