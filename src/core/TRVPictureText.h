#pragma once
// The picture text of the service's picture-code replies: Base64 image data, optionally after a
// prefix ending in "base64," (as in a data URL). Only the part after the last "base64," counts;
// characters outside the Base64 alphabet are ignored. Outside input: anything may come.

#include <QImage>
#include <QString>

namespace TRVPictureText {

/// The image, or a null image when the text holds none. Larger than kMaxBytes: null.
QImage decode(const QString &text);
constexpr int kMaxBytes = 2 * 1024 * 1024;

}  // namespace TRVPictureText
