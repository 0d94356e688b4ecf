/*
 * Turns JSON bytes into a checked ReportTemplate and back, and derives the page size and fonts
 * used for layout. Loading checks the file, then hands its bytes to the parser, which walks the
 * root, the variables, the page, the bands and their objects through one Reader. The first bad
 * value throws ReportTemplateError, so a caller never receives a half-filled template. The writer
 * leaves out several values that equal the defaults, and the reader puts them back, so the two
 * sides have to change together.
 */
#include "core/reports/reporttemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPageSize>
#include <QSaveFile>

namespace qv {

namespace {

// Compared exactly, case included, when parsing, and written by the serializer. Changing it makes
// existing template files unreadable.
const char* const FormatName = "Quorvin report";
// Also the fallback for a file with no "version" key, so after an increase such a file would count
// as the new version.
constexpr int FormatVersion = 1;
// 16777216 bytes. The limit is inclusive: a file of exactly this size is still read.
constexpr qint64 MaxTemplateBytes = 16 * 1024 * 1024;

// Pairs a band type with its spelling in the file. Both lookups search the same table, so what
// BandTypeName writes, BandTypeFromName reads back.
struct BandName {
    BandType type;
    const char* name;
};
// Searched by value, so the order does not matter. A new BandType needs an entry here, or it is
// written with an empty name that the parser then rejects.
constexpr BandName BandNames[] = {
    {BandType::ReportTitle, "ReportTitle"}, {BandType::PageHeader, "PageHeader"},
    {BandType::GroupHeader, "GroupHeader"}, {BandType::MasterData, "MasterData"},
    {BandType::GroupFooter, "GroupFooter"}, {BandType::Summary, "Summary"},
    {BandType::PageFooter, "PageFooter"},
};

struct Side {
    FrameSide side;
    const char* name;
};
// Single sides only. FrameSide::All is written as the text "all" and so has no entry.
constexpr Side Sides[] = {{FrameSide::Left, "left"}, {FrameSide::Top, "top"}, {FrameSide::Right, "right"},
                          {FrameSide::Bottom, "bottom"}};

// Where in the file a value is, for messages.
class Reader {
public:
    explicit Reader(QString file) : m_file(std::move(file)) {}

    // Callers go on to use the value straight after a check, so this must never return. The
    // three-text arg() fills the places in one pass, so a "%2" inside a file name stays as it is.
    // An empty where also drops its colon; otherwise the message has a part such as: band 2
    // (MasterData): "height" must lie between 0 and 2000.
    [[noreturn]] void fail(const QString& where, const QString& what) const {
        throw ReportTemplateError(QStringLiteral("The report template %1 cannot be read: %2%3.")
                                      .arg(m_file, where.isEmpty() ? QString() : where + QStringLiteral(": "), what));
    }

    // A missing key and an explicit null both give the fallback, which is not checked against the
    // range. Both limits are allowed values.
    double number(const QJsonObject& o, const char* key, double fallback, const QString& where, double min,
                  double max) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return fallback;
        if (!v.isDouble()) fail(where, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        const double d = v.toDouble();
        // Written as a negated "inside" test so that a NaN, which fails every comparison, would be
        // refused too.
        if (!(d >= min && d <= max))
            fail(where, QStringLiteral("\"%1\" must lie between %2 and %3").arg(QLatin1String(key)).arg(min).arg(max));
        return d;
    }
    // Numbers and booleans are not converted: "text": 5 is an error, not "5".
    QString text(const QJsonObject& o, const char* key, const QString& fallback, const QString& where) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return fallback;
        if (!v.isString()) fail(where, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
        return v.toString();
    }
    bool flag(const QJsonObject& o, const char* key, bool fallback, const QString& where) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return fallback;
        if (!v.isBool()) fail(where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }
    // Three outcomes besides an error: a missing or empty text gives the fallback, "none" gives an
    // invalid QColor, and a "#" text gives that colour. Callers that cannot work with an invalid
    // colour have to replace it themselves.
    QColor color(const QJsonObject& o, const char* key, const QColor& fallback, const QString& where) const {
        const QString t = text(o, key, QString(), where);
        if (t.isEmpty()) return fallback;
        if (t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return QColor();
        const QColor c = QColor::fromString(t);
        // QColor::fromString also knows names such as "red"; the "#" test keeps those out of the
        // file format.
        if (!c.isValid() || !t.startsWith(QLatin1Char('#')))
            fail(where, QStringLiteral("\"%1\" must be a colour like \"#336699\" or \"none\"").arg(QLatin1String(key)));
        return c;
    }
    // Has no fallback, unlike the readers above, so callers test for a missing key first. An
    // explicit null fails here.
    QJsonObject object(const QJsonValue& v, const QString& where) const {
        if (!v.isObject()) fail(where, QStringLiteral("an object { ... } was expected"));
        return v.toObject();
    }

private:
    // Used only as text in messages; nothing is opened through it.
    QString m_file;
};

QString lineColumn(const QByteArray& data, int offset) {
    int line = 1, column = 1;
    for (int i = 0; i < offset && i < data.size(); ++i) {
        if (data[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// An empty text stands for a missing key and picks left or top. The result holds exactly one
// horizontal and one vertical flag, because other words end in fail(). The words are
// case-sensitive.
Qt::Alignment alignFrom(const QString& h, const QString& v, const Reader& r, const QString& where) {
    Qt::Alignment a;
    if (h.isEmpty() || h == QLatin1String("left")) a |= Qt::AlignLeft;
    else if (h == QLatin1String("center")) a |= Qt::AlignHCenter;
    else if (h == QLatin1String("right")) a |= Qt::AlignRight;
    else r.fail(where, QStringLiteral("\"align\" must be left, center or right"));
    if (v.isEmpty() || v == QLatin1String("top")) a |= Qt::AlignTop;
    else if (v == QLatin1String("center")) a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom")) a |= Qt::AlignBottom;
    else r.fail(where, QStringLiteral("\"valign\" must be top, center or bottom"));
    return a;
}

// Gives FrameSide bits: ["left", "bottom"] becomes 1 | 8 = 9, and an empty list becomes 0. A side
// named twice changes nothing, since the bits are or-ed.
int frameFrom(const QJsonValue& v, const Reader& r, const QString& where) {
    if (v.isUndefined() || v.isNull()) return 0;
    if (v.isString()) {
        if (v.toString() == QLatin1String("all")) return int(FrameSide::All);
        if (v.toString() == QLatin1String("none") || v.toString().isEmpty()) return 0;
    }
    // An unknown word such as "both" falls through the text branch and is refused here, as it is
    // no list.
    if (!v.isArray()) r.fail(where, QStringLiteral("\"frame\" must be \"all\", \"none\" or a list of sides"));
    int bits = 0;
    // An element that is not a text converts to an empty one, matches no side and is refused.
    for (const QJsonValue& s : v.toArray()) {
        bool known = false;
        for (const Side& side : Sides)
            if (s.toString() == QLatin1String(side.name)) {
                bits |= int(side.side);
                known = true;
            }
        if (!known) r.fail(where, QStringLiteral("\"frame\" sides are left, top, right and bottom"));
    }
    return bits;
}

// Starts from a default ReportObject and passes its own members as fallbacks for the font, frame
// width and padding, so the defaults in the struct decide what a missing key means.
ReportObject readObject(const QJsonObject& o, const Reader& r, const QString& where) {
    ReportObject x;
    x.name = r.text(o, "name", QString(), where);
    // The name has to be read first: later messages can then name the object as well as its band.
    const QString at = x.name.isEmpty() ? where : where + QStringLiteral(", object \"%1\"").arg(x.name);
    // Left and top may be negative, down to -1000 mm, while width and height may not.
    x.rect = QRectF(r.number(o, "left", 0, at, -1000, 1000), r.number(o, "top", 0, at, -1000, 1000),
                    r.number(o, "width", 20, at, 0, 2000), r.number(o, "height", 5, at, 0, 2000));
    x.text = r.text(o, "text", QString(), at);
    // A missing font is replaced by an empty object, so each font key below takes its fallback.
    const QJsonObject font = o.value(QLatin1String("font")).isUndefined()
                                 ? QJsonObject()
                                 : r.object(o.value(QLatin1String("font")), at + QStringLiteral(", font"));
    x.fontFamily = r.text(font, "family", x.fontFamily, at);
    x.fontSize = r.number(font, "size", x.fontSize, at, 1, 400);
    x.bold = r.flag(font, "bold", false, at);
    x.italic = r.flag(font, "italic", false, at);
    x.underline = r.flag(font, "underline", false, at);
    x.color = r.color(o, "color", Qt::black, at);
    // "none" is accepted by the colour reader but means nothing for text, so it becomes black. The
    // fill below keeps the invalid colour, which stands for no fill.
    if (!x.color.isValid()) x.color = Qt::black;
    x.fill = r.color(o, "fill", QColor(), at);
    x.fillExpression = r.text(o, "fillExpression", QString(), at);
    x.frame = frameFrom(o.value(QLatin1String("frame")), r, at);
    x.frameWidth = r.number(o, "frameWidth", x.frameWidth, at, 0, 10);
    x.frameColor = r.color(o, "frameColor", Qt::black, at);
    if (!x.frameColor.isValid()) x.frameColor = Qt::black;
    x.align = alignFrom(r.text(o, "align", QString(), at), r.text(o, "valign", QString(), at), r, at);
    x.wordWrap = r.flag(o, "wordWrap", true, at);
    x.stretch = r.flag(o, "stretch", false, at);
    x.padding = r.number(o, "padding", x.padding, at, 0, 50);
    return x;
}

// The counterpart of readObject. Keys left out here must be ones whose fallback there gives the
// same value.
QJsonObject writeObject(const ReportObject& x) {
    QJsonObject o;
    if (!x.name.isEmpty()) o[QStringLiteral("name")] = x.name;
    o[QStringLiteral("left")] = x.rect.left();
    o[QStringLiteral("top")] = x.rect.top();
    o[QStringLiteral("width")] = x.rect.width();
    o[QStringLiteral("height")] = x.rect.height();
    o[QStringLiteral("text")] = x.text;
    QJsonObject font;
    font[QStringLiteral("family")] = x.fontFamily;
    font[QStringLiteral("size")] = x.fontSize;
    if (x.bold) font[QStringLiteral("bold")] = true;
    if (x.italic) font[QStringLiteral("italic")] = true;
    if (x.underline) font[QStringLiteral("underline")] = true;
    o[QStringLiteral("font")] = font;
    if (x.color != QColor(Qt::black)) o[QStringLiteral("color")] = x.color.name();
    if (x.fill.isValid()) o[QStringLiteral("fill")] = x.fill.name();
    if (!x.fillExpression.isEmpty()) o[QStringLiteral("fillExpression")] = x.fillExpression;
    // The full mask 15 takes the short form; 9, for instance, becomes ["left", "bottom"]. With
    // mask 0 no key is written, which reads back as no frame.
    if (x.frame == int(FrameSide::All)) {
        o[QStringLiteral("frame")] = QStringLiteral("all");
    } else if (x.frame) {
        QJsonArray sides;
        for (const Side& s : Sides)
            if (x.frame & int(s.side)) sides.append(QLatin1String(s.name));
        o[QStringLiteral("frame")] = sides;
    }
    // Width and colour are kept only together with a frame. An object without one reads back with
    // the default width and black.
    if (x.frame) o[QStringLiteral("frameWidth")] = x.frameWidth;
    if (x.frame && x.frameColor != QColor(Qt::black)) o[QStringLiteral("frameColor")] = x.frameColor.name();
    // Left and top are not written, since alignFrom takes them for missing keys.
    if (x.align & Qt::AlignHCenter) o[QStringLiteral("align")] = QStringLiteral("center");
    if (x.align & Qt::AlignRight) o[QStringLiteral("align")] = QStringLiteral("right");
    if (x.align & Qt::AlignVCenter) o[QStringLiteral("valign")] = QStringLiteral("center");
    if (x.align & Qt::AlignBottom) o[QStringLiteral("valign")] = QStringLiteral("bottom");
    if (!x.wordWrap) o[QStringLiteral("wordWrap")] = false;
    if (x.stretch) o[QStringLiteral("stretch")] = true;
    // The literal must equal the default of ReportObject::padding. If only the default changed, an
    // object with 0.6 would be saved without the key and come back with the new value.
    if (x.padding != 0.6) o[QStringLiteral("padding")] = x.padding;
    return o;
}

} // namespace

QString BandTypeName(BandType type) {
    for (const BandName& b : BandNames)
        if (b.type == type) return QLatin1String(b.name);
    return {};
}

// On false, type is left untouched.
bool BandTypeFromName(const QString& name, BandType& type) {
    for (const BandName& b : BandNames)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
            type = b.type;
            return true;
        }
    return false;
}

// An unknown name gives an invalid QVariant; hasVariable tells that apart from a stored value that
// is itself invalid.
QVariant ReportTemplate::variable(const QString& name) const {
    for (const auto& v : m_variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) return v.second;
    return {};
}

bool ReportTemplate::hasVariable(const QString& name) const {
    for (const auto& v : m_variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Keeps names unique without regard to case, which the other lookups rely on. An existing entry
// keeps its place and first spelling: setting "sql" after "SQL" changes the value under "SQL".
void ReportTemplate::setVariable(const QString& name, const QVariant& value) {
    for (auto& v : m_variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = value;
            return;
        }
    m_variables.append({name, value});
}

// An unknown name is no error and changes nothing.
void ReportTemplate::removeVariable(const QString& name) {
    m_variables.removeIf([&](const auto& v) { return v.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList ReportTemplate::variableNames() const {
    QStringList names;
    for (const auto& v : m_variables) names << v.first;
    return names;
}

QString ReportTemplate::statement() const {
    return variable(QStringLiteral("SQL")).toString().toLower();
}

// A text is compared with "true" itself because QVariant::toBool would take a text such as "no"
// for true. Booleans and numbers go through toBool, and a missing variable gives false.
bool ReportTemplate::isSchedule() const {
    const QVariant v = variable(QStringLiteral("Schedule"));
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

// Gives the first match in band order; duplicate names are not refused when parsing. The pointer
// leads into the band's own list, so edits change the template, and it must not be kept across
// changes to bands or objects.
ReportObject* ReportTemplate::object(const QString& name) {
    for (ReportBand& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

// The result points into bands and is valid only until that list changes.
const ReportBand* ReportTemplate::firstBand(BandType type) const {
    for (const ReportBand& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

// Needs no file: shownName only appears in messages. Unknown keys are ignored.
ReportTemplate ParseReportTemplate(const QByteArray& data, const QString& shownName) {
    const Reader r(shownName);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    // Must come before the isObject test, or broken JSON would be reported as not being a template
    // and lose its position.
    if (error.error != QJsonParseError::NoError)
        r.fail(lineColumn(data, error.offset), error.errorString());
    if (!doc.isObject()) r.fail(QString(), QStringLiteral("it is not a report template"));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FormatName))
        r.fail(QString(), QStringLiteral("it is not a report template (no \"format\": \"%1\")").arg(QLatin1String(FormatName)));
    // Anything above the current version is refused, so 2 gives the "newer program" message. A
    // value beyond 1000 already fails the range check.
    const double version = r.number(root, "version", FormatVersion, QString(), 1, 1000);
    if (version > FormatVersion)
        r.fail(QString(), QStringLiteral("it was written by a newer program (format version %1)").arg(version));

    ReportTemplate t;
    t.title = r.text(root, "title", QString(), QString());
    t.description = r.text(root, "description", QString(), QString());

    const QJsonValue vars = root.value(QLatin1String("variables"));
    // Only a missing key is skipped. An explicit null reaches object() and is an error, as it is
    // for the page.
    if (!vars.isUndefined()) {
        const QJsonObject o = r.object(vars, QStringLiteral("variables"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Lists, objects and nulls are refused, so a parsed variable is a text, a number or a
            // boolean.
            if (!it.value().isString() && !it.value().isBool() && !it.value().isDouble())
                r.fail(QStringLiteral("variables"),
                       QStringLiteral("\"%1\" must be a text, a number or true/false").arg(it.key()));
            t.setVariable(it.key(), it.value().toVariant());
        }
    }

    if (!root.value(QLatin1String("page")).isUndefined()) {
        const QString where = QStringLiteral("page");
        const QJsonObject p = r.object(root.value(QLatin1String("page")), where);
        t.page.size = r.text(p, "size", t.page.size, where);
        static const QStringList sizes{"Default", "A4", "Letter", "Legal", "A5", "Custom"};
        bool known = false;
        // Stores the list's own spelling, so "letter" becomes "Letter". Code further down compares
        // the size case-sensitively and would otherwise miss it. The fallback passes through the
        // same check.
        for (const QString& s : sizes)
            if (s.compare(t.page.size, Qt::CaseInsensitive) == 0) {
                t.page.size = s;
                known = true;
            }
        if (!known) r.fail(where, QStringLiteral("\"size\" must be one of %1").arg(sizes.join(QStringLiteral(", "))));
        // Read and checked for every size, though only "Custom" uses them.
        t.page.width = r.number(p, "width", t.page.width, where, 50, 2000);
        t.page.height = r.number(p, "height", t.page.height, where, 50, 2000);
        const QString orientation = r.text(p, "orientation", QStringLiteral("portrait"), where);
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            r.fail(where, QStringLiteral("\"orientation\" must be portrait or landscape"));
        t.page.landscape = orientation == QLatin1String("landscape");
        const QJsonValue m = p.value(QLatin1String("margins"));
        if (!m.isUndefined()) {
            const QJsonArray a = m.toArray();
            if (!m.isArray() || a.size() != 4)
                r.fail(where, QStringLiteral("\"margins\" must be [left, top, right, bottom] in mm"));
            // Reader::number looks values up by key, so the list elements are checked by hand.
            for (const QJsonValue& v : a)
                if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100)
                    r.fail(where, QStringLiteral("each margin must be a number of mm from 0 to 100"));
            t.page.left = a[0].toDouble();
            t.page.top = a[1].toDouble();
            t.page.right = a[2].toDouble();
            t.page.bottom = a[3].toDouble();
        }
    }

    const QJsonValue bands = root.value(QLatin1String("bands"));
    // A missing list converts to an empty one below, giving a template without bands.
    if (!bands.isUndefined() && !bands.isArray()) r.fail(QString(), QStringLiteral("\"bands\" must be a list"));
    int index = 0;
    for (const QJsonValue& bv : bands.toArray()) {
        // Messages count bands from 1.
        ++index;
        QString where = QStringLiteral("band %1").arg(index);
        const QJsonObject bo = r.object(bv, where);
        ReportBand band;
        const QString type = r.text(bo, "type", QString(), where);
        // The type is settled before the other keys so that later messages can show it, as in
        // "band 3 (GroupHeader)".
        if (!BandTypeFromName(type, band.type))
            r.fail(where, QStringLiteral("unknown band type \"%1\"").arg(type));
        where += QStringLiteral(" (%1)").arg(BandTypeName(band.type));
        band.height = r.number(bo, "height", band.height, where, 0, 2000);
        band.condition = r.text(bo, "condition", QString(), where);
        // The condition decides where a new group starts, so blanks alone do not count. Its syntax
        // is not checked here.
        if (band.type == BandType::GroupHeader && band.condition.trimmed().isEmpty())
            r.fail(where, QStringLiteral("a group header needs a \"condition\""));
        band.newPage = r.flag(bo, "newPage", false, where);
        band.dataset = r.text(bo, "dataset", band.dataset, where);
        const QJsonValue objects = bo.value(QLatin1String("objects"));
        if (!objects.isUndefined() && !objects.isArray())
            r.fail(where, QStringLiteral("\"objects\" must be a list"));
        for (const QJsonValue& ov : objects.toArray())
            band.objects.append(readObject(r.object(ov, where), r, where));
        t.bands.append(band);
    }
    return t;
}

// Adds the file checks to ParseReportTemplate and passes the path in native form for the messages.
ReportTemplate LoadReportTemplate(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile f(path);
    // Tested before opening, so a folder or a missing path gets the "Missing report file" message
    // instead of a system error.
    if (!QFileInfo(path).isFile())
        throw ReportTemplateError(QStringLiteral("Missing report file: %1.").arg(shown));
    // Checked before readAll(), which would take the whole file into memory.
    if (f.size() > MaxTemplateBytes)
        throw ReportTemplateError(QStringLiteral("The report template %1 cannot be read: it is too large.").arg(shown));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportTemplateError(
            QStringLiteral("The report template %1 cannot be read: %2.").arg(shown, f.errorString()));
    return ParseReportTemplate(f.readAll(), shown);
}

// The counterpart of ParseReportTemplate. QJsonObject sorts its keys, so neither the order of
// these assignments nor that of the variables shows in the file.
QByteArray SerializeReportTemplate(const ReportTemplate& t) {
    QJsonObject root;
    root[QStringLiteral("format")] = QLatin1String(FormatName);
    root[QStringLiteral("version")] = FormatVersion;
    if (!t.title.isEmpty()) root[QStringLiteral("title")] = t.title;
    if (!t.description.isEmpty()) root[QStringLiteral("description")] = t.description;
    QJsonObject vars;
    for (const QString& name : t.variableNames()) vars[name] = QJsonValue::fromVariant(t.variable(name));
    root[QStringLiteral("variables")] = vars;
    QJsonObject page;
    page[QStringLiteral("size")] = t.page.size;
    // Width and height of other sizes are not kept; on reading they return to the ReportPage
    // defaults.
    if (t.page.size == QLatin1String("Custom")) {
        page[QStringLiteral("width")] = t.page.width;
        page[QStringLiteral("height")] = t.page.height;
    }
    page[QStringLiteral("orientation")] = t.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    // The same order as the parser reads: left, top, right, bottom.
    page[QStringLiteral("margins")] = QJsonArray{t.page.left, t.page.top, t.page.right, t.page.bottom};
    root[QStringLiteral("page")] = page;
    QJsonArray bands;
    for (const ReportBand& b : t.bands) {
        QJsonObject o;
        o[QStringLiteral("type")] = BandTypeName(b.type);
        o[QStringLiteral("height")] = b.height;
        // Keys that belong to one band type are written for that type only, so a condition left on
        // another type is dropped on saving.
        if (b.type == BandType::GroupHeader) {
            o[QStringLiteral("condition")] = b.condition;
            if (b.newPage) o[QStringLiteral("newPage")] = true;
        }
        if (b.type == BandType::MasterData) o[QStringLiteral("dataset")] = b.dataset;
        QJsonArray objects;
        for (const ReportObject& x : b.objects) objects.append(writeObject(x));
        o[QStringLiteral("objects")] = objects;
        bands.append(o);
    }
    root[QStringLiteral("bands")] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void SaveReportTemplate(const ReportTemplate& t, const QString& path) {
    QSaveFile f(path);
    // The order matters: each step runs only if the one before succeeded. Until commit() renames
    // the temporary file, the old template stays in place, and when a step fails QSaveFile
    // discards what was written.
    if (!f.open(QIODevice::WriteOnly) || f.write(SerializeReportTemplate(t)) < 0 || !f.commit())
        throw ReportTemplateError(QStringLiteral("The report template %1 could not be saved: %2.")
                                      .arg(QDir::toNativeSeparators(path), f.errorString()));
}

// Sizes are looked up in portrait and turned at the end, custom ones included: A4 gives 210 x 297,
// in landscape 297 x 210. Margins are not taken off.
QSizeF ReportPageSizeMm(const ReportPage& page) {
    QSizeF s;
    if (page.size == QLatin1String("Custom")) {
        s = QSizeF(page.width, page.height);
    } else {
        // Stays A4 unless a test below matches. "Default" becomes Letter only where the system
        // locale uses US measures; the UK imperial system keeps A4.
        QPageSize::PageSizeId id = QPageSize::A4;
        if (page.size == QLatin1String("Letter")) id = QPageSize::Letter;
        else if (page.size == QLatin1String("Legal")) id = QPageSize::Legal;
        else if (page.size == QLatin1String("A5")) id = QPageSize::A5;
        else if (page.size == QLatin1String("Default") &&
                 QLocale::system().measurementSystem() == QLocale::ImperialUSSystem)
            id = QPageSize::Letter;
        s = QPageSize(id).size(QPageSize::Millimeter);
    }
    return page.landscape ? s.transposed() : s;
}

// The font has its true size only on a painter with 100 units to the millimetre. Text measured
// with it comes out in the same units.
QFont ReportObjectFont(const ReportObject& o) {
    QFont f(o.fontFamily);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    // Painted in hundredths of a millimetre: a point is 25.4 / 72 mm.
    f.setPixelSize(qMax(1, qRound(o.fontSize * 2540.0 / 72.0)));
    // Hinting fits glyphs to the device's pixel grid, which could make text widths differ between
    // screen and printer.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace qv
