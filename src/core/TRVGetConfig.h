#pragma once
// Turns the bundle settings into the configuration record and installs it at launch.

#include "core/TRVConfigInfoModel.h"

class TRVGetConfig
{
public:
    /// A new record filled from API; stops the program (FatalError) when a setting is missing or
    /// not a text, or when "RSA_PUBLICKEY" does not decode to a usable RSA public key.
    static TRVConfigInfoModel returnModel();
    /// Installs returnModel()'s record as the session state's configInfoModel.
    static void readConfig();
    /// Always true here: X11 and Wayland give no window-name test like the Mac's, and nothing
    /// in the client asks.
    bool canRecordScreen() const { return true; }

    /// True when `pem` holds an RSA public key (SubjectPublicKeyInfo or PKCS#1).
    static bool isUsablePublicKey(const QString &pem);
};
