/*
 * Exercises the JSON-backed meeting, user, file, update, cloud-record and control-page models.
 * Each test builds a model from JSON text or from a participant object, checks the typed values it
 * reads, then writes it back to JSON and reads it again to compare. The helpers in the anonymous
 * namespace turn literal JSON into objects and into compact bytes for comparison. They also supply
 * a participant type with the accessors the records call, and a routine that swaps malformed
 * values into each member, which the last test runs on ten model types.
 */
#include "TestSupport.h"

#include "core/CloudRecord.h"
#include "core/SubtitlesMessageModel.h"
#include "core/TRVFileModel.h"
#include "core/TRVJSControlModel.h"
#include "core/TRVMeetingInfo.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVSDKUserInfo.h"
#include "core/TRVUpdateInfoModel.h"
#include "core/TRVUserInfo.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Parses literal JSON into an object; QJsonDocument gives an empty object when the text is not
// valid JSON or is not an object at the top level, so a broken fixture shows up as missing fields
// rather than a crash.
QJsonObject modelJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Compact serialization used as the equality key in round-trip checks; QJsonObject keeps its keys
// sorted, so two objects with the same members give the same bytes whatever order they were
// inserted in.
QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Meeting fixture whose values often differ in type from the members they fill: booleans as
// strings or numbers, numbers as strings and strings as numbers, SendTime in a /Date(ms)/ wrapper,
// a text entry between two participant objects, and nested subtitle records. The first test shows
// how each is coerced.
const char *const kMeetingJson = R"({
    "UserName":"Lin","Id":"msg-17","MeetingId":"m-1","MeetingNo":"889900","IsMeetingEnd":true,"IsLive":"1",
    "Password":"123456","MeetingType":"1","OwnerId":"1001","avatarURL":"https://a/b.png","Topic":"Weekly",
    "Action":31,"StartTime":"2024-05-01 09:00","UTCSendTime":"2024-05-01T01:00:00Z","SendTime":"/Date(1714525200000)/",
    "DisableAudio":false,"DisableVideo":"true","timeZone":"Asia/Shanghai","UserId":"1002","Mobile":"13800000000",
    "OrderMode":1,"KQuserId":16778240,"FromType":1,"StartSignInTime":1714525200000,"EndSignInTime":1714525500000,
    "Mode":1,"Guid":"g-1","meetingFromType":2,"DeviceInfoArray":[{"Ip":"10.0.0.8","Name":"Room"}],
    "Participants":[{"IsHost":true,"Name":"Lin","UserId":"1001","KqId":"16778240","Overseas":0},"junk",
                    {"Name":"Wu","Mobile":13900000000,"DangerousPersonalUser":"true"}],
    "SubtitleAndSummary":{"WithSubtitle":true,"OpenSubtitle":1,"IMGroupId":"grp-9"},
    "subTitlesArr":[{"Msg":"hello","IsSubtitleInfo":true,"MsgType":2}],
    "subtitleFinalModel":{"Msg":"final","UserName":"Lin"}})";

// The SDK's participant object as the records read it.
struct FakeAttendeeStatus
{
    // Value returned by isAttendeeCanTalk; false unless a test sets it.
    bool canTalk = false;
    bool isAttendeeCanTalk() const { return canTalk; }
};

// Participant object passed by pointer to TRVSDKUserInfo::initWith and TRVKUserInfo::initWith;
// each accessor returns its field unchanged, so a test sets fields and then reads what the record
// made of them.
struct FakeSDKUser
{
    unsigned int id = 0;
    QString name;
    bool video = false, muted = false, host = false, self = false;
    // Raw SDK role number; the role table in ParticipantRecordsFromTheSDKObject shows how each
    // value from 0 to 6 is renumbered.
    unsigned int role = 0;
    // Null unless a test sets it; with null the records are expected to report IsAllowTalking as
    // false.
    std::shared_ptr<FakeAttendeeStatus> webinar;

    unsigned int getUserID() const { return id; }
    QString getUserName() const { return name; }
    bool isVideoOn() const { return video; }
    bool isAudioMuted() const { return muted; }
    bool isHost() const { return host; }
    bool isMySelf() const { return self; }
    unsigned int getUserRole() const { return role; }
    std::shared_ptr<FakeAttendeeStatus> GetWebinarAttendeeStatus() const { return webinar; }
};

// Every member of `sample` replaced, one at a time, by each malformed value: the model is still
// built, and what it writes reads back to the same JSON.
template <class T>
void fuzzMembers(const QJsonObject &sample)
{
    // Thirteen values covering every JSON kind plus awkward strings: null, undefined, an object,
    // an array holding null, text and an array, non-numeric, empty and space-padded text, a broken
    // /Date()/ wrapper, a double far beyond any integer range, a negative integer, a negative
    // fraction, a boolean, and a string holding NUL and a noncharacter.
    const QJsonValue malformed[] = {QJsonValue(),
                                    QJsonValue(QJsonValue::Undefined),
                                    QJsonObject{{"x", QJsonArray{1}}},
                                    QJsonArray{QJsonValue(), "a", QJsonArray()},
                                    QStringLiteral("garbage"),
                                    QStringLiteral(""),
                                    QStringLiteral(" 12 "),
                                    QStringLiteral("/Date(x)/"),
                                    1e300,
                                    -1,
                                    -1.5,
                                    true,
                                    QJsonValue(QStringLiteral("\u0000\uFFFF"))};
    // Each key of the sample takes each malformed value on its own, so a failure names exactly one
    // key; the number of parses is the key count times thirteen.
    for (auto it = sample.begin(); it != sample.end(); ++it) {
        for (const QJsonValue &bad : malformed) {
            // A fresh copy per case keeps earlier substitutions from piling up.
            QJsonObject input = sample;
            input.insert(it.key(), bad);
            // The model must still be built: a bad member is expected to fall back to some value
            // rather than reject the whole object.
            const auto model = TRVJsonMapper::modelWithJSON<T>(input);
            ASSERT_TRUE(model) << qPrintable(it.key());
            // The round trip starts from the model's own output, not the malformed input: that
            // output must be a fixed point, reading to a model that writes the same compact bytes
            // again.
            const QJsonObject written = TRVJsonMapper::modelToJSONObject(*model);
            const auto again = TRVJsonMapper::modelWithJSON<T>(written);
            ASSERT_TRUE(again);
            ASSERT_EQ(text(TRVJsonMapper::modelToJSONObject(*again)), text(written)) << qPrintable(it.key());
        }
    }
    // every prefix of the text: a model or nothing, never a crash
    const QByteArray full = text(sample);
    // Prefix lengths step by 7 and never reach the full length: for a 30-byte text the parser sees
    // 0, 7, 14, 21 and 28 bytes, each truncated JSON; the result is discarded because only the
    // absence of a crash is checked.
    for (int n = 0; n < full.size(); n += 7)
        (void)TRVJsonMapper::modelWithJSON<T>(full.left(n));
}

}  // namespace

// Full-fixture check of key mapping and coercion: values arrive in the declared member types, the
// text entry in Participants is dropped leaving two records, and nested subtitle records are
// built.
TEST(MeetingRecordTest, BuildsFromJsonWithKeyMapAndNestedRecords)
{
    const auto m = TRVMessageMeeting::fromJSON(modelJson(kMeetingJson));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Id, QStringLiteral("msg-17"));
    // msgID is filled from the same "Id" key; the write-back checks below show it is not written
    // under its own name.
    EXPECT_EQ(m->msgID, QStringLiteral("msg-17"));
    EXPECT_EQ(m->MeetingNo(), QStringLiteral("889900"));
    EXPECT_EQ(m->Action, 31u);
    // IsLive arrived as the text "1" and DisableVideo as "true"; both read as true.
    EXPECT_TRUE(m->IsLive);
    EXPECT_TRUE(m->DisableVideo);
    EXPECT_EQ(m->MeetingType, 1);
    // The top-level Mobile was a JSON number and becomes a 64-bit integer, while a participant's
    // numeric Mobile becomes text below: the coercion follows each record's declared member type.
    EXPECT_EQ(m->Mobile, 13800000000LL);
    // A numeric FromType is stored as its text.
    EXPECT_EQ(m->FromType, QStringLiteral("1"));
    EXPECT_EQ(m->UTCSendTime, QDateTime(QDate(2024, 5, 1), QTime(1, 0), Qt::UTC));
    // SendTime came in the /Date(ms)/ wrapper and must read to the same instant as the ISO UTC
    // text.
    EXPECT_EQ(m->SendTime, m->UTCSendTime);
    ASSERT_EQ(m->Participants.size(), 2);
    EXPECT_TRUE(m->Participants[0].IsHost);
    EXPECT_EQ(m->Participants[1].Mobile, QStringLiteral("13900000000"));
    EXPECT_TRUE(m->Participants[1].DangerousPersonalUser);
    EXPECT_TRUE(m->SubtitleAndSummary.WithSubtitle);
    // OpenSubtitle was the number 1 and reads as true.
    EXPECT_TRUE(m->SubtitleAndSummary.OpenSubtitle);
    EXPECT_EQ(m->SubtitleAndSummary.IMGroupId, QStringLiteral("grp-9"));
    ASSERT_EQ(m->subTitlesArr.size(), 1);
    EXPECT_EQ(m->subTitlesArr[0].MsgType, 2);
    EXPECT_EQ(m->subtitleFinalModel.Msg, QStringLiteral("final"));
    EXPECT_EQ(m->DeviceInfoArray.size(), 1);

    // written back: "Id" carries the record's id, dates as UTC ISO texts, nested records as objects
    const QJsonObject out = m->toJSONObject();
    // On write, the record id goes out under "Id" and no "msgID" key appears, so reading the
    // output back fills both members again.
    EXPECT_EQ(out.value("Id").toString(), QStringLiteral("msg-17"));
    EXPECT_FALSE(out.contains("msgID"));
    // Dates are written as ISO text with milliseconds and a Z suffix, not in the /Date()/ form
    // they were read from.
    EXPECT_EQ(out.value("SendTime").toString(), QStringLiteral("2024-05-01T01:00:00.000Z"));
    EXPECT_EQ(out.value("Participants").toArray().size(), 2);
    const auto back = TRVMessageMeeting::fromJSON(out);
    ASSERT_TRUE(back);
    // The second round trip compares compact bytes, so any member that reads differently from how
    // it writes shows up here.
    EXPECT_EQ(text(back->toJSONObject()), text(out));
}

// Missing texts read as empty rather than null strings, and member containers are stable objects
// that can be held by reference.
TEST(MeetingRecordTest, EmptyTextsAndLazyMembers)
{
    const auto m = TRVMessageMeeting::fromJSON(modelJson(R"({"Topic":"t"})"));
    ASSERT_TRUE(m);
    // An absent key gives an empty but non-null QString: isNull() is false while equality with ""
    // holds.
    EXPECT_FALSE(m->MeetingNo().isNull());
    EXPECT_EQ(m->MeetingNo(), QStringLiteral(""));
    EXPECT_EQ(m->MeetingId(), QStringLiteral(""));

    TRVMessageMeeting fresh;
    // A reference taken to the list member before anything is stored in it.
    QList<SubtitlesMessageModel> &first = fresh.subTitlesArr;
    EXPECT_TRUE(first.isEmpty());
    SubtitlesMessageModel line;
    line.Msg = QStringLiteral("hi");
    first.append(line);
    EXPECT_EQ(fresh.subTitlesArr.size(), 1);
    // Equal addresses show the member is not replaced after first access, so the early reference
    // stays valid and its append is seen by the record.
    EXPECT_EQ(&fresh.subTitlesArr, &first);
    // A flag set on a default-built nested record is written inside the nested object.
    fresh.SubtitleAndSummary.OpenSummary = true;
    EXPECT_TRUE(fresh.toJSONObject().value("SubtitleAndSummary").toObject().value("OpenSummary").toBool());
}

TEST(MeetingRecordTest, DefaultMeetingAndIndependentCopies)
{
    // defaultMeeting starts with Action 1 and both disable flags off.
    const TRVMessageMeeting d = TRVMessageMeeting::defaultMeeting();
    EXPECT_EQ(d.Action, 1u);
    EXPECT_FALSE(d.DisableAudio);
    EXPECT_FALSE(d.DisableVideo);

    TRVMessageMeeting source = *TRVMessageMeeting::fromJSON(modelJson(kMeetingJson));
    // participantSet is not among the JSON keys, so copyMeeting must carry it separately; the test
    // checks it is copied and then independent.
    source.participantSet = {16778240u, 16779264u};
    // A null id must still come out of the copy as empty text.
    source.setMeetingId(QString());
    TRVMessageMeeting copy = source.copyMeeting();
    EXPECT_EQ(text(copy.toJSONObject()), text(source.toJSONObject()));
    EXPECT_EQ(copy.participantSet, source.participantSet);
    EXPECT_EQ(copy.MeetingId(), QStringLiteral(""));
    // Changing the copy's scalar, a nested participant and the set must leave the source
    // untouched: nested records and the set are not shared between the two.
    copy.meetingFromType = 0;
    copy.Participants[0].Name = QStringLiteral("changed");
    copy.participantSet.insert(1);
    EXPECT_EQ(source.meetingFromType, 2u);
    EXPECT_EQ(source.Participants[0].Name, QStringLiteral("Lin"));
    EXPECT_EQ(source.participantSet.size(), 2);
    // The container map is keyed by member name; for Participants the expected value is that same
    // text.
    EXPECT_EQ(TRVMessageMeeting::modelContainerPropertyGenericClass().value("Participants"), QStringLiteral("Participants"));
}

TEST(SharedModelsTest, ParticipantRecordsFromTheSDKObject)
{
    // SDK role to record role: 0, 1, 2 and 6 keep their number, 3 becomes 5, 4 becomes 3 and 5
    // becomes 4; only SDK role 2 sets IsCoHost.
    const struct
    {
        unsigned int sdkRole;
        qint64 mapped;
        bool coHost;
    } roles[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 5, false}, {4, 3, false}, {5, 4, false}, {6, 6, false}};
    for (const auto &r : roles) {
        FakeSDKUser u;
        u.id = 16778240;
        u.role = r.sdkRole;
        const TRVSDKUserInfo info = TRVSDKUserInfo::initWith(&u);
        EXPECT_EQ(info.UserRole, r.mapped) << r.sdkRole;
        EXPECT_EQ(info.IsCoHost, r.coHost) << r.sdkRole;
        // TRVKUserInfo applies the same renumbering.
        EXPECT_EQ(TRVKUserInfo::initWith(&u).UserRole, r.mapped) << r.sdkRole;
    }

    FakeSDKUser u;
    u.id = 4000000000u;  // an unsigned 32-bit id above the signed range
    u.name = QStringLiteral("Wu");
    u.muted = true;
    u.video = true;
    u.self = true;
    const TRVSDKUserInfo info = TRVSDKUserInfo::initWith(&u);
    // ID and UserID are 64-bit, so the unsigned id keeps its value instead of turning negative.
    EXPECT_EQ(info.ID, 4000000000LL);
    EXPECT_EQ(info.UserID, 4000000000LL);
    EXPECT_EQ(info.Name, QStringLiteral("Wu"));
    EXPECT_TRUE(info.IsAudioMuted);
    EXPECT_TRUE(info.IsVideoOn);
    EXPECT_TRUE(info.IsMySelf);
    // IsInMeeting is set here and also for the record built from a null pointer below.
    EXPECT_TRUE(info.IsInMeeting);
    EXPECT_FALSE(info.IsAllowTalking);  // no webinar status
    const TRVKUserInfo k = TRVKUserInfo::initWith(&u);
    // TRVKUserInfo gives IsAudioOn false for a muted participant.
    EXPECT_FALSE(k.IsAudioOn);
    EXPECT_TRUE(k.Email.isEmpty());

    // With a status object present, IsAllowTalking follows its answer in both record types.
    u.webinar = std::make_shared<FakeAttendeeStatus>();
    u.webinar->canTalk = true;
    EXPECT_TRUE(TRVSDKUserInfo::initWith(&u).IsAllowTalking);
    EXPECT_TRUE(TRVKUserInfo::initWith(&u).IsAllowTalking);

    // A null participant gives zero ids and role and false flags, except IsInMeeting, which stays
    // true; the cast gives nullptr the participant pointer type for initWith.
    const TRVSDKUserInfo none = TRVSDKUserInfo::initWith(static_cast<FakeSDKUser *>(nullptr));
    EXPECT_EQ(none.ID, 0);
    EXPECT_EQ(none.UserRole, 0);
    EXPECT_TRUE(none.IsInMeeting);
    EXPECT_FALSE(none.IsHost || none.IsVideoOn || none.IsAudioMuted || none.IsCoHost);
    // For TRVKUserInfo a null participant gives IsAudioOn true.
    const TRVKUserInfo noneK = TRVKUserInfo::initWith(nullptr);
    EXPECT_TRUE(noneK.IsInMeeting);
    EXPECT_TRUE(noneK.IsAudioOn);
}

// TRVJSControlModel has two forms: Full, built from a meeting and people, writes Meeting and
// Participants, while Event, built from a type number and people, writes Type and Users. Each form
// must survive a round trip through TRVDataModel's JSON string.
TEST(SharedModelsTest, ControlPagePayloadHasTheShapeOfItsForm)
{
    FakeSDKUser u;
    u.id = 7;
    u.name = QStringLiteral("Lin");
    const QList<TRVSDKUserInfo> people{TRVSDKUserInfo::initWith(&u)};

    TRVDataModel full;
    full.Data = TRVJSControlModel::initWith(*TRVMessageMeeting::fromJSON(modelJson(kMeetingJson)), people);
    const QJsonObject fullJson = QJsonDocument::fromJson(full.toJSONString().toUtf8()).object();
    // The wrapper writes only its Data key.
    ASSERT_EQ(fullJson.keys(), QStringList{"Data"});
    EXPECT_EQ(fullJson.value("Data").toObject().keys(), (QStringList{"Meeting", "Participants"}));
    EXPECT_EQ(fullJson.value("Data").toObject().value("Meeting").toObject().value("MeetingNo").toString(),
              QStringLiteral("889900"));

    TRVDataModel event;
    event.Data = TRVJSControlModel::initWithType(3, people);
    const QJsonObject eventJson = QJsonDocument::fromJson(event.toJSONString().toUtf8()).object();
    EXPECT_EQ(eventJson.value("Data").toObject().keys(), (QStringList{"Type", "Users"}));
    // Users entries carry the participant's id under "ID".
    EXPECT_EQ(eventJson.value("Data").toObject().value("Users").toArray().at(0).toObject().value("ID").toInt(), 7);

    // read back, each keeps its form
    const auto parsed = TRVJsonMapper::modelWithJSON<TRVDataModel>(event.toJSONString());
    ASSERT_TRUE(parsed);
    // The form is recovered from the JSON alone: the event payload reads back as Event and the
    // full payload as Full.
    EXPECT_EQ(parsed->Data.form(), TRVJSControlModel::Form::Event);
    EXPECT_EQ(parsed->toJSONString(), event.toJSONString());
    const auto parsedFull = TRVJsonMapper::modelWithJSON<TRVDataModel>(full.toJSONString());
    ASSERT_TRUE(parsedFull);
    EXPECT_EQ(parsedFull->Data.form(), TRVJSControlModel::Form::Full);
    EXPECT_EQ(parsedFull->toJSONString(), full.toJSONString());
}

TEST(SharedModelsTest, FileModelIsARowOfTheDownloadTable)
{
    // Both "status" and "Status" are given; status 2 wins and reads as Downloaded, while "Status"
    // on its own as the text "4" maps to Failed below. FileSize text "1024" becomes the number
    // 1024.
    const auto both = TRVJsonMapper::modelWithJSON<TRVFileModel>(R"({"FileId":"f1","status":2,"Status":4,"FileSize":"1024"})");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->Status, TRVFileModel::Downloaded);
    EXPECT_EQ(both->FileSize, 1024);
    const auto upper = TRVJsonMapper::modelWithJSON<TRVFileModel>(R"({"Status":"4"})");
    EXPECT_EQ(upper->Status, TRVFileModel::Failed);
    // Written back, the lowercase "status" key carries the value 2.
    EXPECT_EQ(TRVJsonMapper::modelToJSONObject(*both).value("status").toInt(), 2);

    // The table name is "File" followed by the user id; digits, letters, underscore and hyphen
    // pass through unchanged.
    EXPECT_EQ(TRVFileModel::tableNameForUser("1001"), QStringLiteral("File1001"));
    EXPECT_EQ(TRVFileModel::tableNameForUser("u_1-a"), QStringLiteral("Fileu_1-a"));
    // Refused: empty text, text with a semicolon and spaces, a double quote, non-ASCII letters and
    // a space; each gives a false result.
    for (const char *bad : {"", "1001; DROP TABLE File1001", "10\"01", "用户", "a b"})
        EXPECT_FALSE(TRVFileModel::tableNameForUser(QString::fromUtf8(bad))) << bad;
    // A run of 65 digits is refused although each digit alone is accepted, so length is checked
    // too.
    EXPECT_FALSE(TRVFileModel::tableNameForUser(QString(65, QLatin1Char('1'))));
    const QStringList cols = TRVFileModel::columnNames();
    EXPECT_EQ(cols.first(), QStringLiteral("FileId"));
    // The column list starts with FileId and holds 15 names.
    EXPECT_EQ(cols.size(), 15);
}

TEST(SharedModelsTest, JoinReplyOptionsAndSubtitleLines)
{
    // The Duration text becomes a double, a StartTime with no zone is read as local time, a
    // numeric MeetingNo becomes text, "true" becomes a bool, and OrderMode arrives as text.
    const auto join = TRVJsonMapper::modelWithJSON<TRVMeetingInfo>(
        R"({"Duration":"45.5","StartTime":"2024-05-01 09:00:00","UTCStartTime":"2024-05-01T01:00:00Z",
            "Id":"m-1","MeetingNo":889900,"MuteAudioJoin":"true","Participants":[{"Name":"Lin"}],"OrderMode":"1"})");
    ASSERT_TRUE(join);
    EXPECT_DOUBLE_EQ(join->Duration, 45.5);
    EXPECT_EQ(join->StartTime, QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(join->MeetingNo, QStringLiteral("889900"));
    EXPECT_TRUE(join->MuteAudioJoin);
    EXPECT_EQ(join->Participants.size(), 1);
    // An absent EndTime stays an invalid QDateTime and is left out of the written JSON entirely.
    EXPECT_FALSE(join->EndTime.isValid());
    EXPECT_FALSE(TRVJsonMapper::modelToJSONObject(*join).contains("EndTime"));

    // The options reply nests the cloud-record object two levels down; only that object is handed
    // to the mapper.
    const QJsonObject options = modelJson(R"({"Code":0,"Data":{"OpenVideoWatermark":true,
        "CloudRecord":{"EnableAutoStartCMR":"false","EnableCMR":1,"SpaceExceeded":true}}})");
    const auto cloud = TRVJsonMapper::modelWithJSON<CloudRecord>(options.value("Data").toObject().value("CloudRecord"));
    ASSERT_TRUE(cloud);
    // The text "false" reads false, 1 reads true, and the absent CloseCMRTemporary defaults to
    // false.
    EXPECT_FALSE(cloud->EnableAutoStartCMR);
    EXPECT_TRUE(cloud->EnableCMR);
    EXPECT_TRUE(cloud->SpaceExceeded);
    EXPECT_FALSE(cloud->CloseCMRTemporary);

    // A number inside Descriptions becomes its text, "1" sets ForcedUpgrade, and the Size text
    // becomes a number.
    const auto update = TRVJsonMapper::modelWithJSON<TRVUpdateInfoModel>(
        R"({"Descriptions":["Faster start",2],"ForcedUpgrade":"1","MD5":"0A1B","Size":"1048576"})");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->Descriptions, (QStringList{"Faster start", "2"}));
    EXPECT_TRUE(update->ForcedUpgrade);
    EXPECT_EQ(update->Size, 1048576);

    SubtitlesMessageModel line;
    line.Msg = QStringLiteral("hello");
    // copy and mutableCopy each give an independent value: changing either leaves the original's
    // Msg and MsgType as they were.
    SubtitlesMessageModel copy = line.copy();
    SubtitlesMessageModel mutableCopy = line.mutableCopy();
    copy.Msg = QStringLiteral("changed");
    mutableCopy.MsgType = 9;
    EXPECT_EQ(line.Msg, QStringLiteral("hello"));
    EXPECT_EQ(line.MsgType, 0);
}

// Runs the malformed-member routine on each model type, each with a small sample holding the
// members that type reads, nested arrays and objects included where the type has them.
TEST(SharedModelsTest, MalformedMembersNeverBreakAModel)
{
    fuzzMembers<TRVMessageMeeting>(modelJson(kMeetingJson));
    fuzzMembers<TRVUserInfo>(modelJson(R"({"UserId":"1","Token":"t","IsTrial":true,"CanUseTime":10,"Groups":[1],
                                      "CVersion":3,"ContactExpires":1714552200,"imToken":"x","sign":"s"})"));
    fuzzMembers<TRVSDKUserInfo>(modelJson(R"({"ID":1,"UserID":1,"Name":"n","IsHost":true,"UserRole":2})"));
    fuzzMembers<TRVKUserInfo>(modelJson(R"({"UserId":1,"IsAudioOn":true,"type":3})"));
    fuzzMembers<TRVFileModel>(modelJson(R"({"FileId":"f","status":1,"FileSize":10,"DownloadUrl":0})"));
    fuzzMembers<TRVMeetingInfo>(modelJson(R"({"Duration":1.5,"EndTime":"2024-05-01T01:00:00Z","Participants":[],"Status":0})"));
    fuzzMembers<CloudRecord>(modelJson(R"({"EnableCMR":true,"SpaceExceeded":false})"));
    fuzzMembers<TRVUpdateInfoModel>(modelJson(R"({"Descriptions":["a"],"Size":1,"Url":"u"})"));
    fuzzMembers<SubtitlesMessageModel>(modelJson(R"({"Msg":"m","MsgType":1,"IsSubtitleInfo":true})"));
    // TRVDataModel's sample is the event form, so this run covers Data, Type and Users each
    // replaced by malformed values.
    fuzzMembers<TRVDataModel>(modelJson(R"({"Data":{"Type":1,"Users":[{"ID":1}]}})"));
}
