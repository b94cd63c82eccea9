#pragma once
// The client's own modules: shared libraries installed next to the executable and loaded when
// first needed, so that the libraries they pull in (QtWebKit, the Secret Service stack) cost
// nothing before the first window. A module announces itself from a static object when its code
// is mapped in; in tests the same objects are linked in and announce themselves at start.
//
//     const QString why = ModuleFile::load(ModuleFile::pathNextToExecutable("libtalvorine-x.so"));
//     if (!why.isEmpty()) ...   // not loaded: why, for the log and the user
//
// Any thread. A loaded module stays loaded for the life of the process.

#include <QString>

namespace ModuleFile {

/// The absolute path of `fileName` in the executable's folder (never a search path).
QString pathNextToExecutable(const QString &fileName);

/// Loads the module at `path` (absolute and existing), resolving every symbol now so that a module
/// that does not fit this executable fails here rather than at its first call. Empty when loaded,
/// else why not ("… is missing", "… could not be loaded: …", "not an absolute path: …").
QString load(const QString &path);

}  // namespace ModuleFile
