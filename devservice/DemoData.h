#pragma once
// The demo data devservice starts with under --demo. Endpoints that need accounts use these.

namespace DemoData {
inline constexpr const char *kMobile = "13800000001";
inline constexpr const char *kPassword = "Demo-1234";
inline constexpr const char *kUserName = "Demo User";
}  // namespace DemoData
