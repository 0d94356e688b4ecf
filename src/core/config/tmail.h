#pragma once

#include <QString>
#include <QtGlobal>

namespace qv {

// The mail settings (data-folder INI, section MailOptions) and the next message to send.
// EMailPassword is held in clear in memory only; on disk it is sealed (see mailpassword.h).
struct TMail {
    bool UseMAPI = false;
    bool Authentication = false;
    bool NotifyOnDrop = false;
    bool NotifyOnClassFull = false;
    bool NotifyOnClassEmpty = false;
    QString DefaultFromEMailAddress;
    QString Domain;
    QString EMailLoginID;
    QString EMailPassword;
    // The next message.
    QString Recipient;
    QString FromAddress;
    QString Subject;
    QString Body;
    QString Attachment;
    QString HostAddress;
    quint16 SMTPPort = 0;
};

} // namespace qv
