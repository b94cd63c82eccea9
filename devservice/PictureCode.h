#pragma once
// Picture codes: a random 4-character answer (digits and a few capital letters) drawn into a real
// 24-bit BMP picture (a small bitmap font, scaled, with noise), answered as Base64. The service
// keeps the answer; clients see only the picture.

#include <QByteArray>
#include <QString>

namespace PictureCode {

/// A new random answer.
QString newAnswer();
/// The answer drawn as a BMP image (80 x 32).
QByteArray picture(const QString &answer);
/// "data:image/bmp;base64,<picture>".
QString pictureText(const QString &answer);
/// Answers compare without regard to case.
bool matches(const QString &answer, const QString &typed);

}  // namespace PictureCode
