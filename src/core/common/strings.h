#pragma once

#include "core/common/conversionerror.h"

#include <QString>
#include <QStringList>

// Text and delimited-field helpers. Positions are 1-based; a "blank" is any character whose
// code is below 33 (space, tab, line breaks, other control characters).
namespace qv {

bool IsBlankChar(QChar c);

// Field `index` (from 0) of a delimited line, quote-aware: delimiters inside double quotes do not
// count; surrounding quotes of the field are removed first, then "" becomes ", then blanks are
// trimmed. An index beyond the last field gives the empty text.
QString GetField(const QString& text, QChar delimiter, int index);
// 0 for the empty text, otherwise 1 + the delimiters outside double quotes.
int CountFields(const QString& text, QChar delimiter);
// Appends the comma-separated values of one CSV line to `list` (values are not trimmed).
void ParseCsvLine(const QString& line, QStringList& list);
// `text` with field `index` (from 0) replaced by `value`; not quote-aware. With fewer fields,
// `value` is appended to the whole text without a delimiter.
QString ReplaceField(const QString& text, const QString& value, QChar delimiter, int index);
// The characters after the first `open` up to (not including) the next `close`; empty when
// either is missing or `open` is the last character.
QString GetBetween(QChar open, QChar close, const QString& text);
// Case-sensitive; an empty part is never contained.
bool Contains(const QString& part, const QString& text);
// Position of `part` at or after `start` (values below 1 count as 1), or 0.
int PosFrom(const QString& part, const QString& text, int start);
// Replaces the first occurrence of `find` at or after `start`, found without regard to case.
QString ReplaceTextNoCase(const QString& text, const QString& find, const QString& replacement,
                          int start = 1);
QString DeleteFirst(const QString& text, const QString& part);
// first + separator + second when both are non-empty, otherwise first + second.
QString JoinNonEmpty(const QString& first, const QString& separator, const QString& second);
// first + ch + second when first is non-empty, otherwise second.
QString AppendWithChar(const QString& first, const QString& second, QChar ch);
// From position `start`, skips blanks and returns the following run of non-blanks.
QString NextWord(const QString& text, int start);
// True when every character is blank (also for the empty text).
bool IsBlank(const QString& text);
bool IsDigitChar(QChar c);
// True for a non-empty text of digits "0".."9" only.
bool IsAllDigits(const QString& text);
// The first integer in the text (see the .cpp for the scanning rules); 0 when there is none.
// Throws ConversionError when the number does not fit a 32-bit integer.
int ExtractInteger(const QString& text);
// Lines (split at CR, LF or CR LF) of length 0 removed, each remaining line followed by CR LF.
QString RemoveEmptyLines(const QString& text);
// The last `count` characters (the whole text when shorter; empty for count <= 0).
QString RightStr(const QString& text, int count);

} // namespace qv
