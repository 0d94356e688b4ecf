#pragma once

#include <QString>
#include <functional>

namespace qv {

// A drop notice: the mail sent to a class's address when a student leaves it.
struct DropNotice {
    QString Recipient;
    QString FromAddress;
    QString Subject;
    QString Body;
};

// What enrollment needs from subsystems that are plugged in later; enrollment works without.
struct EnrollmentHooks {
    // Sends a drop notice silently. Unset: notices are not sent.
    std::function<void(const DropNotice& notice)> SendDropNotice;

    static EnrollmentHooks& get();
};

} // namespace qv
