// A realistic sign-in reply mapped into the user record and written back: the JSON mapper alone,
// and the whole reply path (parse the reply text, decrypt the protected block, build the record).

#include "core/TRVJsonMapper.h"
#include "core/TRVProtectedBlock.h"
#include "core/TRVUserInfo.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// userRecord builds one fixed record whose fields mix strings, numbers, booleans, string-encoded
// flags and a nested group list, so the mapper meets each JSON kind. signInReplyText puts that
// record and a mobile number in a block that TRVProtectedBlock::encode protects with AES, wraps it
// in a Code/Message/Data reply and returns compact text. Each benchmark calls these builders once,
// before its timed loop: the first maps the record into TRVUserInfo, the second turns a mapped
// record back into JSON text, and the third goes from reply text to stored text on every pass.
QJsonObject userRecord()
{
    return QJsonDocument::fromJson(R"({
        "UserId":"100187","Email":"100187@meet.example.com","OmbriId":"om-5531","IMId":"13800000000",
        "EnterpriseId":"77","UserName":"Lin Wei","Token":"2f9c1e7a-55b1-4d7e-9b7a-1c2d3e4f5a6b.eyJ0eXAiOiJKV1Qi",
        "PMI":"5550001","Authority":"3","ApiTicket":"tk-8812","HaveContacts":"true","ShowContacts":"1",
        "IsTrial":true,"IsPersonal":"false","ContactToken":"ct-1a2b3c","MeetingCapability":"100",
        "WebinarCapability":0,"CanJoinMeetingCount":2,"CanUseTime":2400,
        "Groups":[{"Id":1,"Name":"Sales","Count":12},{"Id":2,"Name":"Support","Count":30}],
        "UpdatePwd":0,"ContactExpires":1714552200,"AllowCustomLive":1,"ApiDomain":"","H5Domain":"",
        "IsVip":false,"IDVerifyRequired":false,"BindingMerrow":true,"KickingConfirm":false,
        "OpenSubtitle":true,"SubtitleAndSummary":"true","AMiner":false,"RealTimeTranscription":true,
        "CmrSummary":false})")
        .object();
}

QByteArray signInReplyText()
{
    TRVProtectedBlock::Selection s;
    s.isProtected = true;
    s.cipher = TRVProtectedBlock::Cipher::AES;
    s.keyPiece = 2;
    s.ivPiece = 1;
    s.keyFromEnd = true;
    // CheckMobile holds the same number that the reply benchmark passes to decryptRequestInfo.
    const QJsonObject block{{"Data", userRecord()}, {"CheckMobile", "13800000000"}};
    const QJsonObject data = *TRVProtectedBlock::encode(block, s, QStringLiteral("Q7nZ2kLp9XwR4tYb8VcM3sHd6FgJ1aEu"));
    const QJsonObject reply{{"Code", 0}, {"Message", "success"}, {"Data", data}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

void BM_UserInfoFromJSON(benchmark::State &state)
{
    const QJsonObject json = userRecord();
    for (auto _ : state) {
        auto user = TRVUserInfo::fromJSON(json);
        benchmark::DoNotOptimize(user);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UserInfoFromJSON);

void BM_UserInfoToJSONText(benchmark::State &state)
{
    // The record is mapped once before the loop, so only the serialisation is timed.
    const TRVUserInfo user = *TRVUserInfo::fromJSON(userRecord());
    for (auto _ : state) {
        QString text = TRVJsonMapper::modelToJSONString(user);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UserInfoToJSONText);

void BM_SignInReplyToUserInfoAndBack(benchmark::State &state)
{
    const QByteArray replyText = signInReplyText();
    const QJsonObject request{{"mobile", "RSA-ciphertext"}};
    for (auto _ : state) {
        // The reply text is parsed again on every pass, so parsing counts in the time along with
        // decryption, mapping and serialisation.
        const QJsonObject reply = QJsonDocument::fromJson(replyText).object();
        const auto data = TRVUserInfo::decryptRequestInfo(request, reply.value("Data"), QStringLiteral("13800000000"));
        const auto user = TRVUserInfo::fromJSON(data->value("Data"));
        QString stored = TRVJsonMapper::modelToJSONString(*user);
        benchmark::DoNotOptimize(stored);
    }
    state.SetItemsProcessed(state.iterations());
    // Bytes are counted as the reply text's length per pass, so the rate reads as reply bytes per
    // second.
    state.SetBytesProcessed(state.iterations() * replyText.size());
}
BENCHMARK(BM_SignInReplyToUserInfoAndBack);

}  // namespace
