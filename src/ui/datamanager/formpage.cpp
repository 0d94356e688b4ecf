/*
 * Builds a data-entry page at run time from a page description and binds its controls to one
 * table. The constructor points a single data source at the table, then has makeControl create a
 * control for each described field and link it to that source, so all controls follow the same
 * current record. Controls, picker buttons and labels are kept in hashes under the lower-case
 * field name, which later calls use to find them again. A click on a picker button leads to pick,
 * which writes the chosen value back through the control's data link.
 */
#include "ui/datamanager/formpage.h"

#include "ui/dbkit/DBDateTimePicker.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/dbcontrols.h"

#include "core/datamanager/secretfields.h"
#include "core/datastore/datamodule.h"
#include "ui/scheduling/fDaySelect.h"
#include "ui/scheduling/fSelector.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using qv::FormField;
using qv::FormFieldKind;

namespace {

// Tries each data-aware class in turn to reach its link. Any other widget gives null, and so does
// a null pointer, since qobject_cast passes null through; pick relies on that.
TFieldDataLink* linkOf(QWidget* w) {
    if (auto* e = qobject_cast<TDBEdit*>(w)) return e->link();
    if (auto* c = qobject_cast<TDBCheckBox*>(w)) return c->link();
    if (auto* r = qobject_cast<TDBRadioGroup*>(w)) return r->link();
    if (auto* l = qobject_cast<TDBLookupComboBox*>(w)) return l->link();
    if (auto* b = qobject_cast<TDBComboBox*>(w)) return b->link();
    if (auto* d = qobject_cast<TDBDateTimePicker*>(w)) return d->link();
    return nullptr;
}

} // namespace

// The description is copied into m_def, so the caller's may go away afterwards. The data module is
// held by reference and must outlive the page.
TFormPage::TFormPage(qv::TDM& dm, const qv::FormPageDef& def, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_def(def), m_source(new TDataSource(this)) {
    setObjectName(QStringLiteral("tab") + def.table);
    m_source->setDataSet(dm.tableComponent(def.table));

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(24);
    QFormLayout* forms[2];
    // The loop variable is a reference to the pointer, so each new layout lands in the array
    // itself.
    for (QFormLayout*& form : forms) {
        form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setVerticalSpacing(4);
        columns->addLayout(form, 1);
    }

    for (const FormField& f : def.fields) {
        QWidget* control = makeControl(f);
        m_controls.insert(f.field.toLower(), control);
        QWidget* cell = control;
        // A field with a picker gets a wrapper widget holding the control and its button. The
        // wrapper goes into the form, while m_controls keeps the control itself, so lookups by
        // field never meet the wrapper.
        if (f.button != qv::FieldButton::None) {
            cell = new QWidget(this);
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(2);
            row->addWidget(control, 1);
            auto* b = new QToolButton(cell);
            b->setText(QStringLiteral("..."));
            b->setObjectName(QStringLiteral("btn") + f.field);
            // f is captured by value: the loop's reference points into the caller's description,
            // which need not live until the click.
            connect(b, &QToolButton::clicked, this, [this, f] { pick(f); });
            row->addWidget(b);
            m_buttons.insert(f.field.toLower(), b);
        }
        // Column 0 is the left form; any other number goes to the right one.
        QFormLayout* form = forms[f.column == 0 ? 0 : 1];
        // These two kinds show their caption themselves, so the label cell stays empty and nothing
        // enters m_labels. applyCaptions depends on that absence to find them.
        if (f.kind == FormFieldKind::Check || f.kind == FormFieldKind::Radio) {
            form->addRow(QString(), cell);
        } else {
            auto* label = new QLabel(f.label, this);
            label->setObjectName(QStringLiteral("lbl") + f.field);
            // The buddy is the control, not the wrapper, so the label's access key moves the focus
            // to where the user types.
            label->setBuddy(control);
            m_labels.insert(f.field.toLower(), label);
            form->addRow(label, cell);
        }
    }
    // An expanding empty row at the bottom takes up the spare height, which keeps the field rows
    // together at the top.
    for (QFormLayout* form : forms) {
        auto* spacer = new QWidget(this);
        spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        form->addRow(spacer);
    }
    applyCaptions();
}

// Creates the control for the field's kind and binds it to the page's source. The table definition
// may be missing or lack the field; fdef is then null and an edit gets no length limit and the
// default width.
QWidget* TFormPage::makeControl(const FormField& f) {
    QWidget* w = nullptr;
    TFieldDataLink* link = nullptr;
    const qv::TableDef* tdef = qv::FindTableDef(m_def.table);
    const qv::FieldDef* fdef = tdef ? tdef->field(f.field) : nullptr;
    switch (f.kind) {
    case FormFieldKind::Edit: {
        auto* e = new TDBEdit(this);
        if (fdef && fdef->size > 0) e->setMaxLength(fdef->size);
        // Width follows the field size within bounds: a string of size 2 gets room for 4 digits,
        // one of size 60 for 28, other types for 12. With digits 10 pixels wide, 28 of them need
        // 292 pixels, which the next line cuts to 240.
        const int chars = fdef && fdef->type == qv::FieldType::String ? std::clamp(fdef->size, 4, 28) : 12;
        e->setMinimumWidth(std::min(chars * e->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 12, 240));
        // Auto-increment fields are read-only whatever the description says; without focus they
        // are also skipped by the Tab key.
        if (f.readOnly || (fdef && fdef->type == qv::FieldType::AutoInc)) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        if (qv::SecretFieldKind(m_def.table, f.field) != qv::SecretKind::None) {
            e->setMasked(true);
            e->setToolTip(QStringLiteral("Card details are edited in the Accounts Receivable window."));
        }
        link = e->link();
        w = e;
        break;
    }
    case FormFieldKind::Lookup: {
        auto* c = new TDBLookupComboBox(this);
        c->setLookup(&m_dm, f.lookupTable, f.lookupKey, f.lookupShow, f.roomTypes);
        c->setMinimumWidth(160);
        link = c->link();
        w = c;
        break;
    }
    case FormFieldKind::List: {
        auto* c = new TDBComboBox(f.items, f.storeIndex, this);
        link = c->link();
        w = c;
        break;
    }
    case FormFieldKind::Date: {
        auto* d = new TDBDateTimePicker(this);
        link = d->link();
        w = d;
        break;
    }
    case FormFieldKind::Check: {
        auto* c = new TDBCheckBox(f.label, this);
        link = c->link();
        w = c;
        break;
    }
    case FormFieldKind::Radio: {
        auto* r = new TDBRadioGroup(f.label, f.items, this);
        link = r->link();
        w = r;
        break;
    }
    }
    // A new field kind needs a case above that sets both w and link, because both are used from
    // here on without a null check.
    w->setObjectName(m_def.table + QLatin1Char('_') + f.field);
    link->setDataSource(m_source);
    link->setDataField(f.field);
    return w;
}

// Can be called again whenever the terms change: it recomputes each text and replaces the old one.
// A field with an entry in m_labels gets it there, otherwise the check box or radio group takes it
// as its own caption.
void TFormPage::applyCaptions() {
    for (const FormField& f : m_def.fields) {
        const QString text = qv::FieldLabel(f);
        if (auto* label = qobject_cast<QLabel*>(m_labels.value(f.field.toLower())))
            label->setText(text);
        else if (auto* check = qobject_cast<TDBCheckBox*>(control(f.field)))
            check->setText(text);
        else if (auto* radio = qobject_cast<TDBRadioGroup*>(control(f.field)))
            radio->setTitle(text);
    }
}

void TFormPage::refreshLookups() {
    for (QWidget* w : std::as_const(m_controls))
        if (auto* l = qobject_cast<TDBLookupComboBox*>(w)) l->refreshItems();
}

// Does nothing unless the control has a link to an open table. For an edit the picker starts from
// the text on screen, for other controls from the field's text.
void TFormPage::pick(const FormField& f) {
    QWidget* w = control(f.field);
    TFieldDataLink* link = linkOf(w);
    if (!link || !link->table() || !link->table()->active()) return;
    auto* edit = qobject_cast<TDBEdit*>(w);
    const QString current = edit ? edit->text() : link->fieldText();
    switch (f.button) {
    case qv::FieldButton::Days: {
        // A false result ends the call before any dialog is shown; the other pickers open without
        // this step.
        if (!link->userChanged()) return; // the record is edited before the picker opens
        const QString days = PickDays(current, this);
        if (days != current) link->writeValue(days);
        break;
    }
    case qv::FieldButton::ClassTypes: {
        const QString types = PickClassTypes(current, this);
        if (types != current) link->writeValue(types);
        break;
    }
    case qv::FieldButton::Color: {
        // White is the starting colour when the field is empty, not a number or negative. A stored
        // 0 passes the test and is converted like any other value.
        int r = 255, g = 255, b = 255;
        bool ok = false;
        const int value = current.toInt(&ok);
        if (ok && value >= 0) qv::RgbFromColorValue(value, &r, &g, &b);
        const QColor chosen = QColorDialog::getColor(QColor(r, g, b), this);
        // A cancelled colour dialog returns an invalid colour, and the field then stays as it was.
        if (chosen.isValid())
            link->writeValue(qv::ColorValueFromRgb(chosen.red(), chosen.green(), chosen.blue()));
        break;
    }
    case qv::FieldButton::None:
        break;
    }
}
