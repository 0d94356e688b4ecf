/*
 * Translates the captions, hints and fixed item texts of a window, addressing each by a path such
 * as Window.Control.Caption. An event filter on the application catches a window as it is shown;
 * TranslateWindow then lists its paths, gives them to TLanguage and has ApplyControlText write
 * what comes back. The English text, the last text set and the language file are kept as dynamic
 * properties on the objects themselves. This lets a window change language again or return to
 * English, and lets text the window wrote itself in the meantime survive.
 */
#include "ui/common/windowlanguage.h"

#include "core/config/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>

namespace qv {
namespace {

// Names of the dynamic properties that carry the marks; they go away with the object, so no table
// has to be kept in step.
const char* const KeepProperty = "qvKeepOwnCaption";
const char* const ItemsProperty = "qvTranslateItems";
const char* const LanguageProperty = "qvLanguageFile";

enum class Prop { Caption, Hint, Items, None };

Prop propOf(const QString& name) {
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) return Prop::Caption;
    if (name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) return Prop::Hint;
    if (name.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0) return Prop::Items;
    return Prop::None;
}

// Meant for the three real properties; Prop::None would come out as "Items".
const char* propName(Prop p) {
    return p == Prop::Caption ? "Caption" : p == Prop::Hint ? "Hint" : "Items";
}

// The tab widget and index of a page: the page itself or the widget of a scroll area that is the page.
std::pair<QTabWidget*, int> tabOf(QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->parentWidget()) return {nullptr, -1};
    // A tab widget keeps its pages in an inner stack and a scroll area keeps its widget in a
    // viewport, which is why each test climbs two parents.
    QWidget* page = w;
    if (auto* area = qobject_cast<QScrollArea*>(w->parentWidget()->parentWidget());
        area && area->widget() == w)
        page = area;
    QWidget* stack = page->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    const int index = tabs ? tabs->indexOf(page) : -1;
    if (index < 0) return {nullptr, -1};
    return {tabs, index};
}

// Tells text worth translating from empty captions, numbers and signs such as "..." or "10%".
bool hasLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// A list control whose items are fixed captions.
bool isItemList(QObject* o) {
    // The mark set by TranslateItems is required, because the items of an unmarked list may be
    // data rather than captions.
    return o->property(ItemsProperty).toBool() &&
           (qobject_cast<QComboBox*>(o) || qobject_cast<QListWidget*>(o) || qobject_cast<QGroupBox*>(o));
}

QStringList radioTexts(QGroupBox* box) {
    QStringList items;
    for (QRadioButton* b : box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        items << b->text();
    return items;
}

// Reads the current text of one property. An invalid QVariant means that the object has no such
// property, which ApplyControlText reports as failure; an empty string is a valid value. The
// window is tested first, so its Caption is the window title whatever its class.
QVariant readProp(QWidget* window, QObject* o, Prop p) {
    switch (p) {
    case Prop::Caption:
        if (o == window) return window->windowTitle();
        if (auto* a = qobject_cast<QAction*>(o)) return a->isSeparator() ? QVariant() : QVariant(a->text());
        if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
        if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
        if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
        if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
        if (auto [tabs, index] = tabOf(o); tabs) return tabs->tabText(index);
        return {};
    case Prop::Hint:
        if (auto* a = qobject_cast<QAction*>(o)) {
            // An action without a hint of its own shows its caption as tooltip: nothing to translate.
            QString caption = a->text();
            caption.remove(u'&');
            return a->toolTip() == caption ? QString() : a->toolTip();
        }
        if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
        return {};
    case Prop::Items: {
        if (!isItemList(o)) return {};
        QStringList items;
        if (auto* c = qobject_cast<QComboBox*>(o))
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
        else if (auto* l = qobject_cast<QListWidget*>(o))
            for (int i = 0; i < l->count(); ++i)
                items << l->item(i)->text();
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            items = radioTexts(g);
        return items;
    }
    case Prop::None:
        break;
    }
    return {};
}

// The branches have to keep the order of readProp: ApplyControlText reads back what was written
// here, and both must reach the same text.
void writeProp(QWidget* window, QObject* o, Prop p, const QVariant& value) {
    switch (p) {
    case Prop::Caption: {
        const QString text = value.toString();
        if (o == window)
            window->setWindowTitle(text);
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setText(text);
        else if (auto* m = qobject_cast<QMenu*>(o))
            m->setTitle(text);
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            g->setTitle(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(o))
            l->setText(text);
        else if (auto [tabs, index] = tabOf(o); tabs)
            tabs->setTabText(index, text);
        return;
    }
    case Prop::Hint:
        if (auto* a = qobject_cast<QAction*>(o))
            a->setToolTip(value.toString());
        else if (auto* w = qobject_cast<QWidget*>(o))
            w->setToolTip(value.toString());
        return;
    case Prop::Items: {
        // Item by item: a list keeps its length and its choice, only the texts change.
        const QStringList items = value.toStringList();
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            for (int i = 0; i < c->count() && i < items.size(); ++i)
                c->setItemText(i, items[i]);
        } else if (auto* l = qobject_cast<QListWidget*>(o)) {
            for (int i = 0; i < l->count() && i < items.size(); ++i)
                l->item(i)->setText(items[i]);
        } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
            // The same lookup as in radioTexts, so position i means the same button in reading and
            // in writing.
            const QList<QRadioButton*> buttons = g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < buttons.size() && i < items.size(); ++i)
                buttons[i]->setText(items[i]);
        }
        return;
    }
    case Prop::None:
        return;
    }
}

// Qt's own file dialog embedded in a window speaks through Qt's translations, not ours.
bool insideQtDialog(QObject* o, QWidget* window) {
    for (QObject* up = o; up && up != window; up = up->parent())
        if (qobject_cast<QFileDialog*>(up)) return true;
    return false;
}

// Qt gives its internal helper widgets names starting with "qt_"; these are no controls of the
// window.
bool named(QObject* o) {
    const QString name = o->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Named descendants of root called name (without case); an action before a menu before a widget,
// so that a toolbar button's hint and a menu's caption land on the action every view follows.
QObject* findNamed(QObject* root, const QString& name) {
    QObject* best = nullptr;
    int bestRank = 99;
    for (QObject* o : root->findChildren<QObject*>()) {
        if (o->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
        const int rank = qobject_cast<QAction*>(o) ? 0 : qobject_cast<QMenu*>(o) ? 1 : 2;
        // Lower ranks win and the first object found keeps a tie. The starting rank of 99 lets the
        // first match in, whatever its kind.
        if (rank < bestRank) {
            best = o;
            bestRank = rank;
        }
    }
    return best;
}

// A second object of the same control: a menu's own action, a toolbar button showing its action.
bool isShadow(QObject* o) {
    // Both kinds count only when the names agree; a tool button named differently from its action
    // is a control in its own right.
    if (auto* a = qobject_cast<QAction*>(o)) return a->menu() && a->menu()->objectName() == a->objectName();
    if (auto* b = qobject_cast<QToolButton*>(o))
        return b->defaultAction() && b->defaultAction()->objectName() == b->objectName();
    return false;
}

// Counts distinct controls among the descendants, root itself left out. Shadows are skipped, since
// otherwise a menu and its own action of the same name would make that name look ambiguous.
int countNamed(QObject* root, const QString& name) {
    int n = 0;
    for (QObject* o : root->findChildren<QObject*>())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0 && !isShadow(o)) ++n;
    return n;
}

// Records the English text the first time a property is translated, and the value last set.
QByteArray englishKey(Prop p) {
    return QByteArray("qvEnglish") + propName(p);
}
QByteArray appliedKey(Prop p) {
    return QByteArray("qvApplied") + propName(p);
}

} // namespace

// On a child control the mark keeps hint and items out of the translation as well; on the window
// itself it covers the title alone.
void KeepOwnCaption(QObject* control) {
    if (control) control->setProperty(KeepProperty, true);
}

void TranslateItems(QObject* list) {
    if (list) list->setProperty(ItemsProperty, true);
}

// Lists each translatable text with its path and present value. The window needs an object name,
// as every path starts with it; without one the list is empty. The text is the one on screen now,
// which may already be a translation.
QList<ControlText> TranslatablePaths(QWidget* window) {
    QList<ControlText> paths;
    const QString key = window->objectName();
    if (key.isEmpty()) return paths;
    QStringList seen;
    const auto add = [&](const QString& prefix, QObject* o, Prop p) {
        const QVariant v = readProp(window, o, p);
        // Item lists are joined here for the letter test and for the reported text.
        const QString text =
            v.typeId() == QMetaType::QStringList ? v.toStringList().join(u';') : v.toString();
        if (!hasLetter(text)) return;
        const QString path = prefix + QLatin1Char('.') + QLatin1String(propName(p));
        // Paths are looked up without regard to case, so two that differ in case alone would reach
        // the same control.
        if (seen.contains(path, Qt::CaseInsensitive)) return;
        seen << path;
        paths.append({path, text});
    };
    if (!window->property(KeepProperty).toBool()) add(key, window, Prop::Caption);
    add(key, window, Prop::Hint);
    for (QObject* o : window->findChildren<QObject*>()) {
        if (!named(o) || o->property(KeepProperty).toBool() || insideQtDialog(o, window)) continue;
        if (isShadow(o)) continue;
        QString prefix;
        // A name used once in the window needs no container: Window.Control. If two groups, grpA
        // and grpB, each hold an lblName, the paths become Window.grpA.lblName and
        // Window.grpB.lblName.
        if (countNamed(window, o->objectName()) == 1) {
            prefix = key + u'.' + o->objectName();
        } else {
            // The nearest named container in which the name is unique.
            for (QObject* up = o->parent(); up && up != window; up = up->parent()) {
                // Both counts matter: the container has to be found from the window without doubt,
                // and then the control from the container.
                if (named(up) && countNamed(window, up->objectName()) == 1 &&
                    countNamed(up, o->objectName()) == 1) {
                    prefix = key + u'.' + up->objectName() + u'.' + o->objectName();
                    break;
                }
            }
            // No container settles the name, so the control is left out rather than risk writing
            // to its namesake.
            if (prefix.isEmpty()) continue;
        }
        add(prefix, o, Prop::Caption);
        add(prefix, o, Prop::Hint);
        add(prefix, o, Prop::Items);
    }
    return paths;
}

bool ApplyControlText(QWidget* window, const QString& path, const QString& value, const QString& separator) {
    // The shortest path has two parts, as in Window.Caption, where the loop below doesn't run and
    // the window itself is the target.
    const QStringList segments = path.trimmed().split(u'.');
    if (segments.size() < 2 || segments.first().compare(window->objectName(), Qt::CaseInsensitive) != 0)
        return false;
    QObject* o = window;
    // Walks the middle parts, each searched below the object found before.
    // Window.grpA.lblName.Caption looks up grpA, then lblName within it, and leaves Caption to be
    // read as the property.
    for (int i = 1; i + 1 < segments.size(); ++i) {
        o = findNamed(o, segments[i]);
        if (!o) return false;
    }
    const Prop p = propOf(segments.last());
    if (p == Prop::None) return false;
    const QVariant current = readProp(window, o, p);
    if (!current.isValid()) return false;

    const QByteArray english = englishKey(p), applied = appliedKey(p);
    if (value.isEmpty()) {
        // Back to English, unless the window wrote its own text since.
        if (o->property(applied).isValid() && o->property(applied) == current)
            writeProp(window, o, p, o->property(english));
        // An invalid value removes the dynamic property, so the next translation takes the text it
        // finds as the English one.
        o->setProperty(applied, QVariant());
        return true;
    }
    const QVariant translated =
        p == Prop::Items ? QVariant(SplitTranslatedItems(value, separator)) : QVariant(value);
    // Say "Save" was translated to "Speichern". At the next language the current text equals the
    // applied one, so "Save" stays recorded as English. Had the window set "Save as" meanwhile,
    // the two would differ and "Save as" would become the new English text.
    if (!o->property(english).isValid() || o->property(applied) != current) o->setProperty(english, current);
    writeProp(window, o, p, translated);
    // Reads the text back instead of storing what was passed. With three items and two
    // translations the third stays as it was, and comparing against the two alone would look like
    // a change by the window.
    o->setProperty(applied, readProp(window, o, p));
    return true;
}

// The paths have to be in Properties before Translate runs. A LanguageError leaves before the last
// line, so the file is recorded here only after success.
void TranslateWindow(QWidget* window, const QString& languageFile) {
    TLanguage language;
    language.LanguageFile = languageFile;
    for (const ControlText& c : TranslatablePaths(window))
        language.Properties << c.path;
    language.Translate([&](const QString& path, const QString& value) {
        ApplyControlText(window, path, value, language.Separator());
    });
    window->setProperty(LanguageProperty, languageFile);
}

namespace {

// Sits on the application object and so sees the events of every object; the cheap type test comes
// first for that reason. It returns false throughout, so the show event always goes on to the
// window.
class WindowTranslator : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        // Only named top-level windows are handled; menus are windows too, but their texts are
        // translated with the window that owns them.
        if (!w->isWindow() || qobject_cast<QMenu*>(w) || w->objectName().isEmpty()) return false;
        const QString file = ConfiguredLanguageFile();
        const QVariant current = w->property(LanguageProperty);
        // A window translated before is skipped if its file is still the configured one; a window
        // never translated is skipped if no file is configured, as it is in English already. A
        // language changed while a window was hidden is therefore picked up when it is next shown.
        if (current.isValid() ? current.toString() == file : file.isEmpty()) return false;
        try {
            TranslateWindow(w, file);
        } catch (const LanguageError&) {
            // The main window told the user when the language was chosen; this window stays as it is.
            w->setProperty(LanguageProperty, file);
        }
        return false;
    }
};

} // namespace

// Needs the application object; called without one it does nothing and may be called again later.
// Once the filter is in place further calls have no effect, so no window is handled twice.
void InstallWindowTranslation() {
    static WindowTranslator* translator = nullptr;
    if (translator || !qApp) return;
    translator = new WindowTranslator(qApp);
    qApp->installEventFilter(translator);
}

} // namespace qv
