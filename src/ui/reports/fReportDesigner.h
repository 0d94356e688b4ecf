#pragma once

// TfrmReportDesigner, "Report Designer": a report template edited on a picture of its page. Bands
// are horizontal strips (their height dragged at the bottom edge), text objects are placed, moved
// and resized with the mouse on a millimetre grid, the property panel edits the selected object,
// band or the page, the fields of the report's query are dragged onto a band, and a live preview
// draws the first page through the report engine. Every edit can be undone (Ctrl+Z, Ctrl+Y).
// Templates open from and save to the report folder.
//
//   TfrmReportDesigner d(dm, config);
//   d.openFile(file);   // or d.newReport()
//   d.exec();

#include "core/reports/reportdesign.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace qv {
class TDM;
class TConfig;
} // namespace qv

class TDesignScene;

class TfrmReportDesigner : public QDialog {
    Q_OBJECT
public:
    TfrmReportDesigner(qv::TDM& dm, qv::TConfig& config, QWidget* parent = nullptr);
    ~TfrmReportDesigner() override;

    // The filter the preview runs with (the Reporting window's choices); none by default.
    void setRunInput(const qv::ReportRunInput& input);

    // Opens a template; false after telling why it cannot.
    bool openFile(const QString& file);
    // An empty report bound to the report query (after asking about unsaved changes).
    bool newReport();
    bool save();
    bool saveAs();
    // Saves under `file` when the name is allowed; false after telling why not.
    bool saveTo(const QString& file);
    QString fileName() const { return m_file; }

    qv::ReportDesign& design() { return m_design; }
    // The selected objects, or the selected band (object -1); empty: the page.
    QList<qv::ReportPlace> selection() const;
    void select(const QList<qv::ReportPlace>& places);
    // A field dropped on the page at a scene position (mm): a text object "[Field]" on the band
    // under it. Returns its place (band -1 when no band is there).
    qv::ReportPlace dropField(const QString& field, const QPointF& scenePos);
    // The field list read again from the report's statement; false (with the reason in the
    // list's status line) when the statement cannot run.
    bool refreshFields();
    // The scene made again from the template now (edits rebuild it once control returns).
    void rebuildNow();
    // The scene item of an object or band, or null.
    QGraphicsItem* itemAt(qv::ReportPlace place) const;
    // Where a band's area starts in the scene (mm).
    QPointF bandOrigin(int band) const;
    // The live preview drawn now (it follows edits after a short pause).
    void updateLivePreview();
    QString livePreviewMessage() const;
    bool livePreviewShown() const;

    // Where the designer asks for a file (open: true) and shows the full preview; tests put their
    // own in. Defaults: file dialogs in the report folder, the preview window.
    std::function<QString(QWidget*, bool open)> chooseFile;
    std::function<void(const qv::PreparedReport&)> showPreview;

    double gridMm() const { return m_grid; }
    void setGridMm(double mm);

    QGraphicsView* gvPage = nullptr;
    QListWidget* lstFields = nullptr;
    QLabel* lblFields = nullptr;
    QPlainTextEdit* memSQL = nullptr;
    QCheckBox* chkSchedule = nullptr;
    QPushButton* btnRefreshFields = nullptr;
    QStackedWidget* pgProperties = nullptr;
    QLabel* lblLivePreview = nullptr;
    QCheckBox* chkLivePreview = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr, *Close1 = nullptr,
            *Undo1 = nullptr, *Redo1 = nullptr, *Delete1 = nullptr, *AddText1 = nullptr, *RemoveBand1 = nullptr,
            *Preview1 = nullptr, *ReportDesigner1 = nullptr, *ZoomIn1 = nullptr, *ZoomOut1 = nullptr;
    QList<QAction*> addBandActions;

    // Object properties.
    QLineEdit *edtName = nullptr, *edtFillExpression = nullptr;
    QPlainTextEdit* memText = nullptr;
    QDoubleSpinBox *spnLeft = nullptr, *spnTop = nullptr, *spnWidth = nullptr, *spnHeight = nullptr,
                   *spnFontSize = nullptr, *spnFrameWidth = nullptr, *spnPadding = nullptr;
    QFontComboBox* cboFont = nullptr;
    QCheckBox *chkBold = nullptr, *chkItalic = nullptr, *chkUnderline = nullptr, *chkWordWrap = nullptr,
              *chkStretch = nullptr, *chkFill = nullptr, *chkFrameLeft = nullptr, *chkFrameTop = nullptr,
              *chkFrameRight = nullptr, *chkFrameBottom = nullptr;
    QPushButton *btnColor = nullptr, *btnFill = nullptr, *btnFrameColor = nullptr;
    QComboBox *cboAlign = nullptr, *cboVAlign = nullptr;
    // Band properties.
    QComboBox *cboBandType = nullptr, *cboDataset = nullptr;
    QDoubleSpinBox* spnBandHeight = nullptr;
    QLineEdit* edtCondition = nullptr;
    QCheckBox* chkNewPage = nullptr;
    // Page properties.
    QLineEdit *edtTitle = nullptr, *edtDescription = nullptr;
    QComboBox *cboPageSize = nullptr, *cboOrientation = nullptr;
    QDoubleSpinBox *spnPageWidth = nullptr, *spnPageHeight = nullptr, *spnMarginLeft = nullptr,
                   *spnMarginTop = nullptr, *spnMarginRight = nullptr, *spnMarginBottom = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    void reject() override;

private:
    friend class TDesignScene;
    friend class TBandItem;
    friend class TTextItem;

    void buildWindow();
    QWidget* buildObjectPage();
    QWidget* buildBandPage();
    QWidget* buildPagePage();
    void changed();
    void scheduleRebuild();
    void rebuildScene();
    void showProperties();
    void selectionChanged();
    bool askToSave();
    void updateTitle();
    // Edits of the selection.
    void editObjects(const QString& text, int mergeKey, const std::function<void(qv::ReportObject&)>& change);
    void editBand(const QString& text, int mergeKey, const std::function<void(qv::ReportBand&)>& change);
    void editPage(const QString& text, int mergeKey, const std::function<void(qv::ReportTemplate&)>& change);
    void chooseColor(int which); // 0 text, 1 fill, 2 frame
    void addText();
    void addBand(qv::BandType type);
    void deleteSelection();
    void nudge(double dx, double dy);
    void preview();
    void zoomBy(double factor);
    // Commits from the scene: items moved or resized, a band's new height.
    void commitItemGeometry();
    void commitBandHeight(int band, double height);
    double snap(double mm) const;
    qv::ReportRunInput runInput() const;

    qv::TDM& m_dm;
    qv::TConfig& m_config;
    qv::ReportDesign m_design;
    qv::ReportRunInput m_input;
    bool m_hasInput = false;
    QString m_file;
    TDesignScene* m_scene = nullptr;
    QList<double> m_bandTops; // scene y of each band's area
    QList<qv::ReportPlace> m_pendingSelection;
    bool m_rebuildPending = false;
    bool m_populating = false;
    bool m_inRebuild = false;
    int m_generation = 0; // selections so far: property edits merge only within one
    double m_grid = 1.0;
    double m_zoom = 1.0;
    bool m_shownOnce = false;
    QTimer* m_liveTimer = nullptr;
    QTimer* m_fieldsTimer = nullptr;
    QString m_liveMessage;
    // The live preview's data, read again only when the statement or its kind changes.
    QString m_sampleKey;
    std::unique_ptr<qv::ReportRunData> m_sample;
};

// Opens the designer (modal) on a template file, or on a new report when `file` is empty. The
// Reporting window hands its filter choices for the preview.
void ShowReportDesigner(QWidget* parent, qv::TDM& dm, qv::TConfig& config, const QString& file,
                        const qv::ReportRunInput* input = nullptr);
