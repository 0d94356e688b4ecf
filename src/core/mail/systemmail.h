#pragma once

// The desktop's own mail program (the "Use MAPI" setting): xdg-email opens its composer with the
// message filled in; the user sends it from there. Arguments go to the program as a list, never
// through a shell; the To list travels inside a mailto: address so that no entry can be read as
// an option.

#include <QString>
#include <QStringList>

namespace qv {

struct MailMessage;

// The full path of xdg-email on the search path, or empty when the desktop has none.
QString SystemMailProgram();
// The arguments that open the composer with the message's fields.
QStringList SystemMailArguments(const MailMessage& message);

} // namespace qv
