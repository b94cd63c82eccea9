#pragma once
// Hexadecimal MD5 digests (request signatures, derived identifiers).

#include <QString>

class MD5
{
public:
    /// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits. Every byte
    /// counts, an embedded zero character included.
    static QString md5(const QString &text);
};
