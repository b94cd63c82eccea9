#pragma once
// The user's subtitle preferences, stored as one JSON object (the UTF-8 bytes) under the user
// default "SubtitlesStateModel". Every reader takes a fresh copy with get(); a writer changes its
// copy and calls save(). There is no cache. Main thread only.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct SubtitlesStateModel
{
    static constexpr const char *kKey = "SubtitlesStateModel";
    static constexpr qint64 kPositionBottom = 101;
    static constexpr qint64 kPositionTop = 102;

    // The seven stored fields, in their encoding order, with their defaults.
    bool isOpenSubtitles = false;
    bool isShowSubtitles = true;
    double fontSize = 14;
    QString textColor = QStringLiteral("#ffffff");
    qint64 position = kPositionBottom;
    bool isOpenSummary = false;
    bool isPop = false;

    /// The stored model; the full defaults when the key is absent, does not hold data, or does
    /// not decode (all or nothing: nothing is merged from a partly readable value).
    static SubtitlesStateModel get();
    /// Writes all seven keys (setCodable).
    void save() const;

    /// All seven keys.
    QJsonObject toJSONObject() const;
    /// Strict decoding: every key present with its type (booleans as JSON booleans, the font size
    /// a number, the colour a text, the position an integral number); extra keys are ignored.
    static std::optional<SubtitlesStateModel> decode(const QJsonObject &o);
    /// Strict decoding of stored bytes; nothing when they are not one JSON object that decodes.
    static std::optional<SubtitlesStateModel> decode(const QByteArray &data);
    /// The lenient reading of the in-meeting control page's object (the JSON-to-object
    /// mapper's rules): a member that is missing or of another kind keeps the default.
    static SubtitlesStateModel fromJSONObject(const QJsonObject &o);

    /// The font sizes the settings panel offers (small, normal, big).
    static constexpr double kFontSmall = 12, kFontNormal = 14, kFontBig = 16;
    /// `size` bounded to the offered sizes: the nearest of them (normal for a size that is no
    /// number).
    static double offeredFontSize(double size);

    bool operator==(const SubtitlesStateModel &o) const;
    bool operator!=(const SubtitlesStateModel &o) const { return !(*this == o); }

    /// Stores the encoded value under `key`; the key is removed when there is nothing to store
    /// (an encoding that failed).
    static void setCodable(const std::optional<QByteArray> &encoded, const QString &key);
    /// The stored data under `key`; nothing when absent or not data.
    static std::optional<QByteArray> getCodable(const QString &key);
};
