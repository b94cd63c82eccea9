#pragma once
// The shared client helpers. (HTTP operations and the other helpers live beside these.)

#include <QString>
#include <QStringList>

#include "core/TRVUtilHttp.h"

class TRVUtil : public TRVUtilHttp
{
public:
    /// The text made of the given decimal character codes, in order. A piece that is not a
    /// number in 1..0x10FFFF is skipped.
    static QString ASCIIToSting(const QStringList &codes);
};
