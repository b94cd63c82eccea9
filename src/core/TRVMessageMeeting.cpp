/*
 * Fills in TRVMessageMeeting's out-of-line members: getters that never return a null text, the
 * host-start default, a copy that keeps runtime state, and the tables and registrations
 * TRVJsonMapper needs. Those tables map the JSON key Id onto msgID and name the element classes of
 * the participant list, the subtitle record and the two subtitle-message lists.
 */
#include "core/TRVMessageMeeting.h"

QString TRVMessageMeeting::MeetingId() const
{
    // An empty but non-null stored text also yields the literal, so callers never see a null
    // QString.
    return m_MeetingId.isEmpty() ? QStringLiteral("") : m_MeetingId;
}

QString TRVMessageMeeting::MeetingNo() const
{
    return m_MeetingNo.isEmpty() ? QStringLiteral("") : m_MeetingNo;
}

TRVMessageMeeting TRVMessageMeeting::defaultMeeting()
{
    TRVMessageMeeting m;
    m.Action = 1;
    m.DisableAudio = false;
    m.DisableVideo = false;
    return m;
}

TRVMessageMeeting TRVMessageMeeting::copyMeeting() const
{
    // modelCopy goes through the mapped properties only, so the two runtime fields outside the
    // JSON form are copied by hand.
    TRVMessageMeeting copy = TRVJsonMapper::modelCopy(*this);
    copy.participantSet = participantSet;  // runtime state, outside the mapped fields
    copy.deviceInfoArray = deviceInfoArray;
    return copy;
}

TRVJsonMapper::KeyMap TRVMessageMeeting::modelCustomPropertyMapper()
{
    return {{QStringLiteral("msgID"), {QStringLiteral("Id")}}};
}

QHash<QString, QString> TRVMessageMeeting::modelContainerPropertyGenericClass()
{
    return {{QStringLiteral("Participants"), QStringLiteral("Participants")},
            {QStringLiteral("SubtitleAndSummary"), QStringLiteral("SubtitleAndSummary")},
            {QStringLiteral("subTitlesArr"), QStringLiteral("SubtitlesMessageModel")},
            {QStringLiteral("summaryArr"), QStringLiteral("SubtitlesMessageModel")}};
}

void TRVMessageMeeting::registerNestedModels()
{
    TRVJsonMapper::registerModel<::Participants>();
    TRVJsonMapper::registerModel<::SubtitleAndSummary>();
    qRegisterMetaType<TRVParticipantsList>("TRVParticipantsList");
    qRegisterMetaType<TRVSubtitleAndSummaryRecord>("TRVSubtitleAndSummaryRecord");
    TRVJsonMapper::registerModel<SubtitlesMessageModel>();
}
