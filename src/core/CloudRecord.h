#pragma once
// The account's cloud-recording options: the "CloudRecord" object in the "Data" of the
// "user/getOption" reply, kept by the session state.

#include <QMetaType>

class CloudRecord
{
    Q_GADGET
    Q_PROPERTY(bool EnableAutoStartCMR MEMBER EnableAutoStartCMR)
    Q_PROPERTY(bool EnableCMR MEMBER EnableCMR)
    Q_PROPERTY(bool SpaceExceeded MEMBER SpaceExceeded)
    Q_PROPERTY(bool CloseCMRTemporary MEMBER CloseCMRTemporary)

public:
    bool EnableAutoStartCMR = false;
    bool EnableCMR = false;
    bool SpaceExceeded = false;
    bool CloseCMRTemporary = false;
};
Q_DECLARE_METATYPE(CloudRecord)
