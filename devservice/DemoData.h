#pragma once
// The demo data devservice starts with under --demo. Endpoints that need accounts use these.

namespace DemoData {
inline constexpr const char *kMobile = "13800000001";
inline constexpr const char *kPassword = "Demo-1234";
inline constexpr const char *kUserName = "Demo User";
/// The demo meeting that asks for a password (join it by the link "talvorine://join?num=8880001").
inline constexpr const char *kPasswordMeetingNo = "8880001";
inline constexpr const char *kPasswordMeetingPassword = "1234";

// The demo account's user record (SignInReply::demoUserRecord); the session values (Token,
// ApiTicket, ContactToken) are drawn afresh for every sign-in.
inline constexpr const char *kUserId = "100001";
inline constexpr const char *kEnterpriseId = "77";
inline constexpr const char *kEmail = "demo.user@example.com";
inline constexpr const char *kOmbriId = "ombri-100001";
inline constexpr const char *kPMI = "8000000001";
inline constexpr const char *kAuthority = "1";
inline constexpr long long kMeetingCapability = 100;
inline constexpr long long kWebinarCapability = 500;
inline constexpr long long kContactLifetimeSeconds = 7 * 24 * 3600;

// The second demo account: a personal one ("IsPersonal" true: rename and the cloud-recording
// binding are offered), otherwise like the first.
inline constexpr const char *kPersonalMobile = "13800000002";
inline constexpr const char *kPersonalPassword = "Demo-5678";
inline constexpr const char *kPersonalUserId = "100002";
inline constexpr const char *kPersonalUserName = "Demo Personal";
}  // namespace DemoData
