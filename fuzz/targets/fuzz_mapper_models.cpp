// Reply JSON into every mapped model, with a read-write-read round trip: what the mapper writes
// from a model it read must read back into a model that writes the same JSON.

#include "FuzzSupport.h"

#include "core/CloudRecord.h"
#include "core/RequestModel.h"
#include "core/SubtitlesMessageModel.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVFileModel.h"
#include "core/TRVJSControlModel.h"
#include "core/TRVJsonMapper.h"
#include "core/TRVMeetingInfo.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVSDKUserInfo.h"
#include "core/TRVUpdateInfoModel.h"
#include "core/TRVUserInfo.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Reads T from the value, writes it, reads that back and writes again; the two writes must match.
// The input itself is not compared, because the mapper may drop or reshape members on the first
// read.
template <class T>
void roundTrip(const QJsonValue &input, const char *model)
{
    const std::optional<T> first = TRVJsonMapper::modelWithJSON<T>(input);
    // A model must come out exactly when the value is an object, whatever its members.
    FuzzSupport::check(first.has_value() == input.isObject(), model);
    if (!first) {
        (void)TRVJsonMapper::modelArrayWithJSON<T>(input);
        return;
    }
    const QJsonObject written = TRVJsonMapper::modelToJSONObject(*first);
    const std::optional<T> second = TRVJsonMapper::modelWithJSON<T>(written);
    FuzzSupport::check(second.has_value(), model);
    const QJsonObject again = TRVJsonMapper::modelToJSONObject(*second);
    // On a mismatch, the failure carries both compact JSON texts so the differing members can be
    // seen.
    if (again != written)
        FuzzSupport::check(false, model,
                           "written:\n" + QJsonDocument(written).toJson(QJsonDocument::Compact) + "\nread back and written:\n"
                               + QJsonDocument(again).toJson(QJsonDocument::Compact));
    (void)TRVJsonMapper::modelCopy(*first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(FuzzSupport::bytes(data, size), &err);
    // Input that fails to parse is dropped before any mapper sees it.
    if (err.error != QJsonParseError::NoError)
        return 0;
    // A non-object document is taken as its array form.
    const QJsonValue input = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    // A reply's "Data" member is what the callers map; map the reply itself too.
    for (const QJsonValue &v : {input, input.toObject().value(QStringLiteral("Data"))}) {
        // For an array input, or an object without Data, the second value is undefined, so every
        // model must refuse it.
        roundTrip<CloudRecord>(v, "CloudRecord");
        roundTrip<RequestModel>(v, "RequestModel");
        roundTrip<SubtitlesMessageModel>(v, "SubtitlesMessageModel");
        roundTrip<TRVConfigInfoModel>(v, "TRVConfigInfoModel");
        roundTrip<TRVFileModel>(v, "TRVFileModel");
        roundTrip<TRVJSControlModel>(v, "TRVJSControlModel");
        roundTrip<TRVDataModel>(v, "TRVDataModel");
        roundTrip<TRVMeetingInfo>(v, "TRVMeetingInfo");
        roundTrip<Participants>(v, "Participants");
        roundTrip<SubtitleAndSummary>(v, "SubtitleAndSummary");
        roundTrip<TRVMessageMeeting>(v, "TRVMessageMeeting");
        roundTrip<TRVSDKUserInfo>(v, "TRVSDKUserInfo");
        roundTrip<TRVKUserInfo>(v, "TRVKUserInfo");
        roundTrip<TRVUpdateInfoModel>(v, "TRVUpdateInfoModel");
        roundTrip<TRVUserInfo>(v, "TRVUserInfo");
    }
    return 0;
}
