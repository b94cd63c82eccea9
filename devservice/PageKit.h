#pragma once
// What every service page of devservice shares: the look (the system's sans-serif font, styled
// buttons, fields and cards under a blue header) and the language. A page carries its texts in
// English and Chinese; the server picks by the request's "Lang" header (the client's own) and the
// page again by `app.getLang()` when the client gives it one. Texts reach the page as JSON and
// the DOM through textContent only.

#include "Router.h"

#include <QJsonObject>
#include <QString>

namespace PageKit {

/// "zh" when the request's "Lang" header names Chinese, else "en".
QString requestLanguage(const DevRequest &r);

/// `value` as a JavaScript literal that cannot end the script it stands in ("<" escaped).
QString scriptLiteral(const QJsonValue &value);

/// A whole page. `texts` is {"en": {key: text}, "zh": {key: text}} with at least "title"; an
/// element with data-tr="key" (data-trph: its placeholder) gets that text. The header shows
/// "title". The page's script runs after the kit's, which defines pageLang, tr(key) and
/// el(tag, className, text) (a new element with its text set as textContent). `compact`: for a
/// page shown in a small window (less room around everything).
QByteArray page(const QString &language, const QJsonObject &texts, const QString &body, const QString &script,
                bool compact = false);

DevResponse response(const QByteArray &html);

}  // namespace PageKit
