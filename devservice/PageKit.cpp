/*
 * Builds the HTML that devservice's pages share: a fixed style sheet, a startup script that
 * settles the language and fills translated elements, and a template that wraps a page's body and
 * script around both. requestLanguage gives the server's first choice of language. page() embeds
 * the whole text table and that choice as script literals made by scriptLiteral, so the browser
 * can still switch languages from app.getLang() without another request. response() wraps the
 * finished bytes as an HTML answer with status 200.
 */
#include "PageKit.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace PageKit {

namespace {

// Sent inline in every page's <style>. The body.compact rules apply only when page() is called
// with compact set, which puts class="compact" on <body>.
const char kPageKitStyle[] =
    "html,body{margin:0;padding:0}"
    "body{font-family:'Noto Sans','DejaVu Sans','WenQuanYi Micro Hei','Noto Sans CJK SC',sans-serif;font-size:14px;"
    "background:#f5f7fa;color:#1f2329}"
    "header{background:#2f6bff;color:#fff;padding:14px 20px;font-size:18px;font-weight:600;min-height:24px}"
    "main{padding:16px 20px}"
    ".row{background:#fff;border-radius:8px;padding:12px 14px;margin:0 0 10px;box-shadow:0 1px 2px rgba(0,0,0,.08)}"
    ".muted{color:#8a9099;font-size:12px}"
    ".title{font-weight:600;margin-bottom:4px}"
    "button,input,textarea,select{font:inherit}"
    "button{background:#2f6bff;color:#fff;border:0;border-radius:6px;padding:6px 14px;cursor:pointer;margin:2px 0}"
    "button:hover{background:#1f5ae6}button:disabled{background:#a9c0ff;cursor:default}"
    "button.plain{background:#fff;color:#2f6bff;border:1px solid #2f6bff}"
    "input[type=text],input[type=date],input[type=time],input[type=password],select,textarea{box-sizing:border-box;"
    "border:1px solid #d0d5dd;border-radius:6px;padding:7px 10px;background:#fff;color:#1f2329;width:100%}"
    "textarea{height:140px;resize:vertical}"
    "label.field{display:block;margin:0 0 12px}label.field span{display:block;color:#4e5969;margin-bottom:4px}"
    ".avatar{display:inline-block;width:36px;height:36px;line-height:36px;border-radius:18px;background:#e8efff;"
    "color:#2f6bff;text-align:center;font-weight:600;margin-right:12px;vertical-align:middle}"
    ".person{display:flex;align-items:center}"
    ".status{margin-left:8px}.error{color:#d92d20}"
    "select{-webkit-appearance:none;height:34px}"
    // A page in a small window (the feedback alert): less room around everything.
    "body.compact header{padding:9px 24px;font-size:15px;min-height:0}body.compact main{padding:8px 12px}"
    "body.compact .row{padding:8px 12px;margin-bottom:6px}body.compact label.field{margin-bottom:6px}"
    "body.compact textarea{height:58px}body.compact label.field span{font-size:13px}";

// %1 becomes the whole texts object and %2 the server's language. pageLang prefers a non-empty
// app.getLang(): a value starting with "zh" in any case gives 'zh', anything else 'en', and a
// throw falls back to %2. tr() looks in that language, then English, then returns the key itself,
// so tr('nokey') yields 'nokey'. The last function runs at once and fills every data-tr text and
// data-trph placeholder.
const char kPageKitScript[] =
    "window.pageTexts=%1;"
    "window.pageLang=(function(){try{if(window.app&&typeof app.getLang==='function'){var l=String(app.getLang()||'');"
    " if(l)return /^zh/i.test(l)?'zh':'en';}}catch(e){}return %2;})();"
    "function tr(k){var s=pageTexts[pageLang]||pageTexts.en;return s[k]!==undefined?s[k]:(pageTexts.en[k]!==undefined?pageTexts.en[k]:k);}"
    "function el(tag,cls,text){var e=document.createElement(tag);if(cls)e.className=cls;if(text!==undefined)e.textContent=text;return e;}"
    "(function(){var a=document.querySelectorAll('[data-tr]');for(var i=0;i<a.length;i++)a[i].textContent=tr(a[i].getAttribute('data-tr'));"
    " var p=document.querySelectorAll('[data-trph]');for(var j=0;j<p.length;j++)p[j].setAttribute('placeholder',tr(p[j].getAttribute('data-trph')));"
    " document.title=tr('title');document.documentElement.lang=pageLang==='zh'?'zh-CN':'en';})();";

}  // namespace

QString requestLanguage(const DevRequest &r)
{
    // The prefix test ignores case: "zh-CN", "zh_TW" and "ZH" give "zh", while "en-US" or "fr"
    // give "en".
    return r.header(QStringLiteral("Lang")).startsWith(QLatin1String("zh"), Qt::CaseInsensitive) ? QStringLiteral("zh") : QStringLiteral("en");
}

QString scriptLiteral(const QJsonValue &value)
{
    // QJsonDocument serializes only an object or an array, so the value rides in a one-element
    // array and mid(1).chopped(1) strips the brackets: "en" becomes ["en"], then "en" with its
    // quotes.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return array.mid(1).chopped(1).replace(QLatin1String("<"), QLatin1String("\\u003c"));
}

QByteArray page(const QString &language, const QJsonObject &texts, const QString &body, const QString &script, bool compact)
{
    // A missing language, or one without "title", falls back to the English title.
    const QJsonObject chosen = texts.value(language).toObject();
    const QString title = chosen.value(QStringLiteral("title")).toString(texts.value(QStringLiteral("en")).toObject().value(QStringLiteral("title")).toString());
    // All seven arguments are substituted in one pass, so a "%20" inside body or script stays as
    // it is. Only the title is HTML-escaped. The page's script (%6) follows the kit's (%5) in the
    // same <script>, so it can call tr() and el().
    return QStringLiteral("<!DOCTYPE html><html lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title><style>%3</style></head>"
                          "<body%7><header id=\"title\" data-tr=\"title\">%2</header>%4<script>%5%6</script></body></html>")
        .arg(language == QLatin1String("zh") ? QStringLiteral("zh-CN") : QStringLiteral("en"), title.toHtmlEscaped(),
             QLatin1String(kPageKitStyle), body,
             QString::fromLatin1(kPageKitScript).arg(scriptLiteral(texts), scriptLiteral(language)), script,
             compact ? QStringLiteral(" class=\"compact\"") : QString())
        .toUtf8();
}

DevResponse response(const QByteArray &html) { return DevResponse::text(html, 200, "text/html; charset=utf-8"); }

}  // namespace PageKit
