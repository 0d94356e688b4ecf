/*
 * Opens the tip window modally if wanted, then keeps its check box state and tip number for the
 * next call.
 */
#include "ui/shell/tipdlg.h"

#include "core/common/tips.h"
#include "ui/shell/tipbox.h"

#include <QTimer>

TTipOfTheDayDlg::TTipOfTheDayDlg(QObject* parent) : QObject(parent), Tips(qv::TipsOfTheDay()) {
    setObjectName(QStringLiteral("TipOfTheDayDlg1"));
}

void TTipOfTheDayDlg::Execute(QWidget* parent, const std::function<void(TTipOfTheDayForm&)>& shown) {
    if (!ShowOnStart || Tips.size() < 2) return;
    TTipOfTheDayForm form(Tips, qv::FirstTip(StartingTip, int(Tips.size())), ShowOnStart, parent);
    // Fires once exec() runs its event loop; a direct call after exec() would come only when the
    // window has closed.
    if (shown) QTimer::singleShot(0, &form, [&form, shown] { shown(form); });
    form.exec();
    ShowOnStart = form.showOnStart();
    StartingTip = quint16(form.current());
}
