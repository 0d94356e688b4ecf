/*
 * Drives the report designer, and the reporting window that starts it, on the starter templates
 * copied into the test's report folder. A test opens a template with open(), edits it through the
 * panel, the mouse or directly through design(), and compares the model, the scene and the files
 * on disk. Scene and panels follow the model through a rebuild, so tests call rebuildNow or
 * process events before looking at them. Hooks replace the preview window and the file dialogs,
 * and answers to questions are queued before the call that asks them.
 */
#include "core/config/config.h"
#include "core/reports/starterreports.h"
#include "enrollfixture.h"
#include "scriptedprompter.h"
#include "ui/reports/fReportDesigner.h"
#include "ui/reports/fReports.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// One class with one enrolled student gives the roster a row to print; the preview test looks for
// M1 in its output. Designers are locals of a test and so are destroyed before the members below.
class ReportDesigner : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        // Comes first because the lines after it already use the data folder and settings of the
        // base fixture.
        EnrollTest::SetUp();
        addClass({.key = "M1", .term = "F25", .days = "Mo"});
        addStudent("S1");
        enroll("S1", "M1");
        reports = cfg->DataPath + "Reports/";
        cfg->ReportsPath = reports;
        ASSERT_EQ(InstallStarterReports(reports), "");
    }
    // Gives the caller a shown designer to own. The preview hook is set before anything can run a
    // report, and an empty name leaves the designer without a file.
    std::unique_ptr<TfrmReportDesigner> open(const QString& name) {
        auto d = std::make_unique<TfrmReportDesigner>(*dm, *cfg);
        d->showPreview = [this](const PreparedReport& r) { shown.push_back(r); };
        d->show();
        if (!name.isEmpty()) {
            EXPECT_TRUE(d->openFile(reports + name));
        }
        QApplication::processEvents();
        return d;
    }
    // Index of the first band of that type, or -1 if the report has none. The const_cast is there
    // because design() can be called only on a non-const designer.
    static int bandOf(const TfrmReportDesigner& d, BandType type) {
        const auto& bands = const_cast<TfrmReportDesigner&>(d).design().report().bands;
        for (int i = 0; i < bands.size(); ++i)
            if (bands[i].type == type) return i;
        return -1;
    }
    QString reports;
    qvtest::PrompterScope prompter;
    std::vector<PreparedReport> shown;
};

TEST_F(ReportDesigner, FieldsOfTheQueryDropOntoABandAsTextObjects) {
    auto d = open("Class roster.fr3");
    QStringList fields;
    for (int i = 0; i < d->lstFields->count(); ++i) fields << d->lstFields->item(i)->text();
    EXPECT_TRUE(fields.contains("Class") && fields.contains("Name") && fields.contains("Phone"))
        << fields.join(',').toStdString();
    const int data = bandOf(*d, BandType::MasterData);
    const int before = int(d->design().report().bands[data].objects.size());
    // Deliberately off the grid: 150.3 has to become 150 and 0.2 has to become 0, measured from
    // the band's own corner.
    const QPointF at = d->bandOrigin(data) + QPointF(150.3, 0.2);
    const ReportPlace made = d->dropField("Name", at);
    EXPECT_EQ(made.band, data);
    d->rebuildNow();
    // Points into the report itself, so it is read before the undo below removes the object.
    const ReportObject* o = d->design().object(made);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->text, "[Name]");
    EXPECT_EQ(o->rect.topLeft(), QPointF(150, 0)) << "snapped to the mm grid, kept inside the band";
    EXPECT_EQ(d->selection(), QList<ReportPlace>{made});
    EXPECT_EQ(d->pgProperties->currentIndex(), 2) << "the object's properties";
    EXPECT_EQ(d->memText->toPlainText(), "[Name]");
    EXPECT_NE(d->itemAt(made), nullptr);
    // Nothing lands outside the bands.
    EXPECT_EQ(d->dropField("Name", QPointF(50, 1000)).band, -1);
    // One undo is enough to remove the field, which also shows that the drop outside the bands
    // left no step of its own.
    d->Undo1->trigger();
    d->rebuildNow();
    EXPECT_EQ(d->design().report().bands[data].objects.size(), before);
    EXPECT_EQ(d->itemAt(made), nullptr);
}

TEST_F(ReportDesigner, MovingWithTheMouseSnapsAndUndoPutsItBack) {
    auto d = open("Class roster.fr3");
    const int data = bandOf(*d, BandType::MasterData);
    // A place is a band index and an object index within that band.
    const ReportPlace place{data, 2}; // [Name]
    const QRectF was = d->design().object(place)->rect;
    QGraphicsItem* item = d->itemAt(place);
    ASSERT_NE(item, nullptr);
    QWidget* viewport = d->gvPage->viewport();
    // Goes from the middle of the item through the scene to viewport pixels, so the press hits the
    // object whatever the zoom or scroll position.
    const QPoint from = d->gvPage->mapFromScene(item->mapToScene(QPointF(was.width() / 2, was.height() / 2)));
    // A drag of 10.4 mm, off the grid on purpose: with a left edge at 50 it would end at 60.4 and
    // snap to 60.
    const QPoint to = d->gvPage->mapFromScene(item->mapToScene(QPointF(was.width() / 2 + 10.4, was.height() / 2)));
    // A press, two moves with the button held, a release: a drag as the mouse makes it.
    auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        // Qt reports a move with no button of its own and the left one as held; on release the
        // left button is the cause and none is held any more.
        QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    const QRectF now = d->design().object(place)->rect;
    // Whole pixels make the drag slightly inexact, so the snap may land one grid line away; the
    // 1e-9 allows for floating point.
    EXPECT_NEAR(now.left(), was.left() + 10, 1.0 + 1e-9) << now.left();
    EXPECT_DOUBLE_EQ(now.left(), std::round(now.left())) << "on the 1 mm grid";
    EXPECT_EQ(now.size(), was.size());
    EXPECT_TRUE(d->design().modified());
    // The whole drag is a single undo step, however many moves it took.
    d->Undo1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(d->design().object(place)->rect, was);
    // The item is looked up again, as an undo may rebuild the scene. Its position is relative to
    // the band, like the rectangle in the model.
    EXPECT_EQ(d->itemAt(place)->pos(), was.topLeft()) << "the scene follows the undo";
    d->Redo1->trigger();
    EXPECT_EQ(d->design().object(place)->rect, now);
}

TEST_F(ReportDesigner, PropertyPanelEditsTheSelectionAndEveryEditUndoes) {
    auto d = open("Class roster.fr3");
    const int data = bandOf(*d, BandType::MasterData);
    const ReportPlace place{data, 1};
    d->select({place});
    ASSERT_EQ(d->pgProperties->currentIndex(), 2);
    // A copy, not a reference, so it keeps the old values while the panel changes the object.
    const ReportObject was = *d->design().object(place);
    // The panel has no button to apply changes: each of these four settings reaches the model at
    // once and becomes an undo step, hence the four undos below.
    d->spnWidth->setValue(was.rect.width() + 12);
    d->chkBold->setChecked(true);
    d->chkFrameLeft->setChecked(true);
    d->memText->setPlainText("[StudentID] / [Phone]");
    d->rebuildNow();
    const ReportObject* o = d->design().object(place);
    EXPECT_EQ(o->rect.width(), was.rect.width() + 12);
    EXPECT_TRUE(o->bold);
    // The frame is a set of bits, one for each side. Only the left bit is compared, because the
    // template may have others set.
    EXPECT_EQ(o->frame & int(FrameSide::Left), int(FrameSide::Left));
    EXPECT_EQ(o->text, "[StudentID] / [Phone]");
    for (int i = 0; i < 4; ++i) d->Undo1->trigger();
    d->rebuildNow();
    EXPECT_TRUE(SameReport(d->design().report(), LoadReportTemplate(reports + "Class roster.fr3")));
    // Undoing back to the state that was loaded also clears the modified mark.
    EXPECT_FALSE(d->design().modified());

    // The band: its height through the panel, then by the model; undo restores both.
    d->select({{data, -1}});
    ASSERT_EQ(d->pgProperties->currentIndex(), 1);
    const double height = d->design().report().bands[data].height;
    d->spnBandHeight->setValue(height + 4);
    // Set past the panel, yet it joins the same undo history: two undos take the height from 30 to
    // height + 4 and then to height.
    d->design().setBandHeight(data, 30);
    d->rebuildNow();
    EXPECT_EQ(d->itemAt({data, -1})->boundingRect().height(), 30 + 5 + 1.5) << "caption and edges around 30 mm";
    d->Undo1->trigger();
    d->Undo1->trigger();
    EXPECT_EQ(d->design().report().bands[data].height, height);

    // The page, with nothing selected.
    d->select({});
    ASSERT_EQ(d->pgProperties->currentIndex(), 0);
    d->spnMarginLeft->setValue(25);
    EXPECT_EQ(d->design().report().page.left, 25);
}

TEST_F(ReportDesigner, SavesTheSameFormatAndKeepsFrNamesForTheProgram) {
    auto d = open("Class roster.fr3");
    d->design().setBandHeight(0, 40);
    const QString copy = reports + "Roster copy.fr3";
    // Saving under another name makes that file the current one and clears the modified mark.
    ASSERT_TRUE(d->saveTo(copy));
    EXPECT_FALSE(d->design().modified());
    EXPECT_TRUE(SameReport(LoadReportTemplate(copy), d->design().report()));
    EXPECT_EQ(d->fileName(), QFileInfo(copy).absoluteFilePath());

    // The refusal is for a new name starting with fr. The report card below is accepted because it
    // is saved over the file it was opened from.
    EXPECT_FALSE(d->saveTo(reports + "frMine.fr3"));
    EXPECT_TRUE(prompter->saw("are kept for the program's own reports"));
    EXPECT_FALSE(QFile::exists(reports + "frMine.fr3"));

    // The administrator edits the report card in place.
    auto card = open("frReportCard.fr3");
    card->design().setBandHeight(0, 33);
    EXPECT_TRUE(card->saveTo(reports + "frReportCard.fr3"));
    EXPECT_EQ(LoadReportTemplate(reports + "frReportCard.fr3").bands[0].height, 33);

    // Save As through the dialog hook: a bare name lands in the report folder with the extension.
    d->chooseFile = [](QWidget*, bool) { return QString("Typed name"); };
    ASSERT_TRUE(d->saveAs());
    EXPECT_TRUE(QFile::exists(reports + "Typed name.fr3"));

    // A file that is no template is refused and the open report stays.
    QFile bad(reports + "broken.fr3");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{ nope");
    bad.close();
    // The file name checked below is still that of the last save, so a failed read must not
    // replace the report that is open.
    EXPECT_FALSE(d->openFile(reports + "broken.fr3"));
    EXPECT_TRUE(prompter->saw("cannot be read"));
    EXPECT_EQ(d->fileName(), QFileInfo(reports + "Typed name.fr3").absoluteFilePath());
}

TEST_F(ReportDesigner, UnsavedChangesAreAskedAboutOnClose) {
    auto d = open("Invoices due.fr3");
    d->design().setBandHeight(0, 44);
    // The three answers take different ways out: Cancel keeps the window open, No closes it and
    // leaves the file alone, Yes writes the file first.
    prompter->answer(BtnCancel, "Save the changes to the report Invoices due?");
    d->reject();
    EXPECT_TRUE(d->isVisible());
    prompter->answer(BtnNo, "Save the changes");
    d->reject();
    EXPECT_FALSE(d->isVisible());
    // Tells the cases apart only as long as the starter template's own first band is not 44 high.
    EXPECT_NE(LoadReportTemplate(reports + "Invoices due.fr3").bands[0].height, 44);

    auto again = open("Invoices due.fr3");
    again->design().setBandHeight(0, 44);
    prompter->answer(BtnYes, "Save the changes");
    again->reject();
    EXPECT_EQ(LoadReportTemplate(reports + "Invoices due.fr3").bands[0].height, 44);
}

TEST_F(ReportDesigner, LivePreviewAndPreviewRunTheEditedTemplate) {
    auto d = open("Class roster.fr3");
    // Asked for directly, so the result can be checked on the next line.
    d->updateLivePreview();
    EXPECT_TRUE(d->livePreviewShown()) << d->livePreviewMessage().toStdString();
    d->Preview1->trigger();
    ASSERT_EQ(shown.size(), 1u);
    QStringList texts;
    // The class key comes from the fixture's data, so finding it shows that the query ran and its
    // row was printed.
    for (const PreparedItem& i : shown[0].pages[0].items) texts << i.text;
    EXPECT_TRUE(texts.contains("M1"));
    // A broken expression is told in the pane, not thrown.
    d->select({{bandOf(*d, BandType::MasterData), 1}});
    // The object's text is evaluated when the report runs, so an unknown field shows up in the
    // preview, not while typing.
    d->memText->setPlainText("[NoSuchField]");
    d->updateLivePreview();
    EXPECT_FALSE(d->livePreviewShown());
    EXPECT_TRUE(d->livePreviewMessage().contains("NoSuchField")) << d->livePreviewMessage().toStdString();
    // A new report starts with its statement empty; typing one lists its fields.
    prompter->answer(BtnNo, "Save the changes");
    ASSERT_TRUE(d->newReport());
    EXPECT_EQ(d->lstFields->count(), 0);
    d->memSQL->setPlainText("select StudentID, Name from Students order by Name");
    ASSERT_TRUE(d->refreshFields());
    // The list follows the columns of the statement, StudentID and Name, and needs no saved
    // report.
    EXPECT_EQ(d->lstFields->count(), 2);
}

TEST_F(ReportDesigner, TheReportingWindowOpensTheDesigner) {
    TfrmReports w(*dm, *cfg);
    QStringList opened;
    // Records the file each command would open, in the order of the calls, and no designer window
    // appears.
    w.designReport = [&](const QString& file) { opened << file; };
    w.show();
    // The reports sit below group entries in the tree, so the search has to be recursive.
    const auto items = w.tvReports->findItems("Class roster", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty());
    w.tvReports->setCurrentItem(items.first());
    w.btnEdit->click();
    w.NewReport1->trigger();
    w.chooseTemplate = [this](QWidget*) { return reports + "frReportCard.fr3"; };
    w.EditReport1->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].endsWith("Class roster.fr3"));
    // New passes no file name, while the other two pass the selected report and the chosen
    // template.
    EXPECT_EQ(opened[1], "");
    EXPECT_TRUE(opened[2].endsWith("frReportCard.fr3"));
    EXPECT_EQ(w.tvReports->currentItem(), w.tvReports->findItems("Class roster", Qt::MatchExactly | Qt::MatchRecursive).first())
        << "the chosen report stays chosen";
}

} // namespace
