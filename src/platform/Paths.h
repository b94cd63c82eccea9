#pragma once
// Where the client keeps its files, mapped from the Mac folders onto the XDG ones:
//   Library/Logs/<name>  -> $XDG_DATA_HOME/Talvorine/Logs   (log files and keyed archives)
//   Library/Preferences  -> $XDG_CONFIG_HOME/Talvorine      (user defaults)
//   Documents, Downloads -> QStandardPaths
// Every accessor creates its folder when it is missing.

#include <QString>

class Paths
{
public:
    static QString appName();       // "Talvorine"
    static QString logsDir();
    static QString configDir();
    static QString dataDir();       // $XDG_DATA_HOME/Talvorine
    static QString documentsDir();
    static QString downloadsDir();
    static QString cacheDir();
    /// Makes `path` (a folder) exist; returns false when it cannot be created.
    static bool ensureDir(const QString &path);
};
