#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace qv {
class TMyThread;
}

// "Data missing": asks for a data folder when the configured one holds no school. The user may
// type or browse to one, search a drive or folder for one in the background, or create a blank
// data folder with "&Default".
class TfrmDataMissing : public QDialog {
    Q_OBJECT
public:
    using FolderTest = std::function<bool(const QString& folder)>;
    // Creates a blank data folder; on failure fills in the reason and returns false.
    using BlankCreator = std::function<bool(const QString& folder, QString& error)>;

    // missingFiles is "all", a list of file names, or empty (some files are missing).
    TfrmDataMissing(const QString& folder, const QString& missingFiles, FolderTest searchTest,
                    BlankCreator createBlank, QWidget* parent = nullptr);
    // Stops a running search and waits for it.
    ~TfrmDataMissing() override;

    QString folderText() const;
    // Replaces the "data files are missing" opening of the explanation when the folder's trouble
    // is another one (its database is damaged, for example).
    void setProblem(const QString& text) { m_problem = text; }

    QLabel* Label1 = nullptr;
    QLineEdit* diredtDataPath = nullptr;
    QToolButton* btnBrowse = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // The two status panels: search state and messages.
    QLabel* panelState = nullptr;
    QLabel* panelMessage = nullptr;

    // The running search, null when none.
    qv::TMyThread* searchThread() const { return m_thread.get(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnSearchClick();
    void btnDefaultClick();
    void btnBrowseClick();
    void OKBtnClick();
    void searchVisiting();
    void searchDone(const QString& found);
    void stopSearch();

    QString m_folder;
    QString m_missingFiles;
    QString m_problem;
    FolderTest m_searchTest;
    BlankCreator m_createBlank;
    QString m_searchText;
    std::unique_ptr<qv::TMyThread> m_thread;
};
