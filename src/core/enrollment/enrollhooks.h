#pragma once

#include <QString>
#include <functional>

namespace qv {

class TDM;

// A drop notice: the mail sent to a class's address when a student leaves it.
struct DropNotice {
    QString Recipient;
    QString FromAddress;
    QString Subject;
    QString Body;
};

// What enrollment needs from subsystems that are plugged in later. Unset members take the
// default given with each, so enrollment works on its own.
struct EnrollmentHooks {
    // Availability of an entity (type 2: a student or group) for a class. Unset: available.
    std::function<bool(TDM& dm, const QString& entityID, const QString& cls, int entityType)> IsAvailable;
    // The schedule filter's term or date condition (SQL over Classes). Unset: no condition.
    std::function<QString()> TermDateCondition;
    // Sends a drop notice silently. Unset: notices are not sent.
    std::function<void(const DropNotice& notice)> SendDropNotice;

    static EnrollmentHooks& get();
};

} // namespace qv
