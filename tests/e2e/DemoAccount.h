#pragma once
// devservice's demo account (its DemoData) as the end-to-end tests use it: what they sign in with
// and what they expect the service's replies to carry.

#include "../../devservice/DemoData.h"

#include <QString>

namespace Demo {

inline const QString kMobile = QString::fromLatin1(DemoData::kMobile);
inline const QString kPassword = QString::fromLatin1(DemoData::kPassword);
inline const QString kUserId = QString::fromLatin1(DemoData::kUserId);
inline const QString kEnterpriseId = QString::fromLatin1(DemoData::kEnterpriseId);
inline const QString kEmail = QString::fromLatin1(DemoData::kEmail);
inline const QString kUserName = QString::fromLatin1(DemoData::kUserName);

}  // namespace Demo
