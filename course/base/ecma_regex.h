#pragma once

#include "app_export.h"

#include <QRegularExpression>
#include <QString>

// The course's patterns are written for ECMAScript regular expressions (non-Unicode mode),
// while QRegularExpression is PCRE2. This rewrites the constructs whose meaning differs:
//   \s   ECMAScript's white space and line terminators (U+00A0, U+3000, U+FEFF …), not
//        PCRE2's ASCII set;
//   .    anything but a line terminator (\n, \r, U+2028, U+2029), unless dot-all is asked;
//   $    the end of the input only, never before a final line feed;
//   \uXXXX  the code unit XXXX, which PCRE2 does not accept;
//   [] and [^]  the empty and the full class.
// \d, \w and \b already match ASCII only in PCRE2 without Unicode properties.
namespace ecma {

APP_EXPORT QString toPcre(const QString& pattern, bool dotAll = false);

// A compiled ECMAScript pattern; `dotAll` corresponds to the `s` flag.
APP_EXPORT QRegularExpression regex(const QString& pattern, bool dotAll = false);

} // namespace ecma
