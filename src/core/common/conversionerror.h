#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

// Thrown by the strict conversions (ExtractInteger, ExtractNumber, StrToFloatDot, ParseIsoDate)
// when a text does not hold the value asked for. what() is a readable English message that
// names the offending text.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace qv
