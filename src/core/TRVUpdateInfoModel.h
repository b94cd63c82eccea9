#pragma once
// The update offer: the "Data" of a "config/newVersionCheck" reply with Code 0, kept by the
// session state as its updateModel.

#include <QMetaType>
#include <QString>
#include <QStringList>

class TRVUpdateInfoModel
{
    Q_GADGET
    Q_PROPERTY(QStringList Descriptions MEMBER Descriptions)
    Q_PROPERTY(bool ForcedUpgrade MEMBER ForcedUpgrade)
    Q_PROPERTY(QString MD5 MEMBER MD5)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint64 Size MEMBER Size)
    Q_PROPERTY(QString Url MEMBER Url)
    Q_PROPERTY(QString Version MEMBER Version)

public:
    QStringList Descriptions;  // release notes, one line each
    bool ForcedUpgrade = false;
    QString MD5;  // upper-case hex MD5 of the package, compared exactly
    QString Name;
    qint64 Size = 0;
    QString Url;
    QString Version;
};
Q_DECLARE_METATYPE(TRVUpdateInfoModel)
