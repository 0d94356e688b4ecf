/*
 * Builds a window's CSV open or save dialog once and finds it again by object name on later calls,
 * so the names must stay distinct.
 */
#include "ui/common/filedialogs.h"

#include "core/config/config.h"

QFileDialog* CsvFileDialog(QWidget* owner, QFileDialog::AcceptMode mode) {
    const bool save = mode == QFileDialog::AcceptSave;
    const QString name = save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    // Only direct children count, so a dialog belonging to a nested window is not taken. Without
    // an owner, each call makes a new dialog that the caller must delete.
    if (owner)
        if (auto* existing = owner->findChild<QFileDialog*>(name, Qt::FindDirectChildrenOnly))
            return existing;
    auto* dialog = new QFileDialog(owner);
    dialog->setObjectName(name);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters({QStringLiteral("CSV Files (*.CSV *.csv)"),
                            QStringLiteral("Text Files (*.TXT *.txt)"), QStringLiteral("All Files (*)")});
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    if (save) {
        const QString folder = qv::hasConfig() ? qv::config().DataPath : QString();
        if (!folder.isEmpty()) {
            dialog->setDirectory(folder);
            // The name is joined without a separator, so DataPath must end in one.
            dialog->selectFile(folder + QStringLiteral("schedule.csv"));
        }
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}
