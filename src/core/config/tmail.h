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
    // Where "Email Data Backup" addresses its message: the school's support contact, set by
    // whoever installs the program (MailOptions, SupportEMailAddress); empty means the user
    // types it in the mail window. Read only: the program never writes it.
    QString SupportEMailAddress;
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
