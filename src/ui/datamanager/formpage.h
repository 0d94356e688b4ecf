#pragma once

// A form page of the data manager, built from the page's description (labels, control kinds,
// lookups, buttons) and the fields of its table: one data-aware control per field, in two
// columns, with a "..." button beside the fields that have a picker.

#include "core/datamanager/dataviews.h"

#include <QHash>
#include <QWidget>

class QToolButton;
class TDataSource;
namespace qv {
class TDM;
}

class TFormPage : public QWidget {
    Q_OBJECT
public:
    TFormPage(qv::TDM& dm, const qv::FormPageDef& def, QWidget* parent = nullptr);

    const qv::FormPageDef& definition() const { return m_def; }
    TDataSource* dataSource() const { return m_source; }
    // The control of a field (null when the page has none).
    QWidget* control(const QString& field) const { return m_controls.value(field.toLower()); }
    QToolButton* fieldButton(const QString& field) const { return m_buttons.value(field.toLower()); }
    // Applies the renamable terms to the labels.
    void applyCaptions();
    // Re-reads the lookup lists (when the page is shown).
    void refreshLookups();

private:
    QWidget* makeControl(const qv::FormField& f);
    void pick(const qv::FormField& f);

    qv::TDM& m_dm;
    qv::FormPageDef m_def;
    TDataSource* m_source;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QWidget*> m_labels;
};
