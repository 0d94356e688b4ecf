/*
 * Turns a cell template into the text for one class. Fields written as %Name% are replaced through
 * a callback, and a part in braces is kept or dropped as a whole depending on its first field. The
 * table overload reads the current row into a CellTemplateClass, which the next overload wraps in
 * a callback for the scanning one. Splitting a text into lines is a separate step.
 */
#include "core/scheduling/celltemplate.h"

#include "core/datastore/table.h"

#include <QStringList>

namespace qv {

// Names are matched with case, and an unknown one gives an empty text, so a group whose first
// field is misspelt disappears as a whole.
QString CellTemplateField(const CellTemplateClass& v, const QString& name) {
    if (name == QLatin1String("Class")) return v.description.isEmpty() ? v.cls : v.description;
    if (name == QLatin1String("ClassID")) return v.cls;
    if (name == QLatin1String("Room")) return v.room;
    if (name == QLatin1String("Instructor")) return v.instructor;
    if (name == QLatin1String("Notes")) return v.notes;
    return {};
}

namespace {

// Replaces the fields of a piece of template (a group's inside, or the whole template outside
// groups). `firstValue` receives the value of the first field; `hasField` whether there was one.
QString expandFields(QStringView text, const std::function<QString(const QString&)>& field,
                     QString* firstValue = nullptr, bool* hasField = nullptr) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    bool first = true;
    while (i < text.size()) {
        // A percent sign without a partner falls through and is copied as it stands.
        if (text[i] == u'%') {
            const qsizetype close = text.indexOf(u'%', i + 1);
            if (close >= 0) {
                const QString value = field(text.mid(i + 1, close - i - 1).toString());
                if (first) {
                    if (firstValue) *firstValue = value;
                    if (hasField) *hasField = true;
                    first = false;
                }
                out += value;
                i = close + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace

QString ExpandCellTemplate(const QString& cellTemplate, const std::function<QString(const QString&)>& field) {
    const QStringView t(cellTemplate);
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c == u'{') {
            const qsizetype close = t.indexOf(u'}', i + 1);
            if (close >= 0) {
                QString firstValue;
                bool hasField = false;
                const QString inside =
                    expandFields(t.mid(i + 1, close - i - 1), field, &firstValue, &hasField);
                // With "{Room %Room%}", room 12 gives "Room 12" and an empty room gives nothing,
                // the word included. Later empty fields do not drop the group, but a group without
                // any field is dropped.
                if (hasField && !firstValue.isEmpty()) out += inside;
                i = close + 1;
                continue;
            }
        } else if (c == u'%') {
            const qsizetype close = t.indexOf(u'%', i + 1);
            if (close >= 0) {
                // The value goes straight to the output and is not scanned again, so braces or
                // percent signs in the data stay literal.
                out += field(t.mid(i + 1, close - i - 1).toString());
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString ExpandCellTemplate(const QString& cellTemplate, const CellTemplateClass& values) {
    return ExpandCellTemplate(cellTemplate,
                              [&values](const QString& name) { return CellTemplateField(values, name); });
}

QString ExpandCellTemplate(const QString& cellTemplate, const TTable& classes) {
    CellTemplateClass v;
    v.cls = classes.text(QStringLiteral("Class"));
    v.description = classes.text(QStringLiteral("Description"));
    v.room = classes.text(QStringLiteral("Room"));
    v.instructor = classes.text(QStringLiteral("Instructor"));
    v.notes = classes.text(QStringLiteral("Notes"));
    return ExpandCellTemplate(cellTemplate, v);
}

QStringList CellTemplateLines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            line += c;
        }
    }
    // A closing line break adds no empty last line, but blank lines in between survive: "A\n\nB\n"
    // gives "A", "" and "B".
    if (!line.isEmpty()) lines << line;
    return lines;
}

} // namespace qv
